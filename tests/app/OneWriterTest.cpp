// Two copies of the game on one user folder: the one started first keeps the
// folder, the second says on screen that the game runs already and closes,
// so the list of players the first one keeps is never overwritten by the
// second's, whatever stands in the folder under the name "running.lock". One
// copy runs in this process (real SDL events through the frame loop), the
// other is the built program, each with the shipped assets. Both run as an
// ordinary user, whom a file's permissions can keep out.
#include "app/GameHost.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/LayoutMapping.h"
#include "engine/files/Log.h"
#include "engine/app/MainLoop.h"
#include "engine/files/Platform.h"
#include "engine/text/Terms.h"
#include "game/Settings.h"
#include "game/screens/MainMenu.h"
#include "gui/MessageBox.h"
#include "gui/WindowManager.h"
#include "support/CaseNames.h"
#include "support/PlayerIdentity.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <ostream>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Waits on the other copy in 50 ms steps: ten minutes, only a hang runs
// into it.
constexpr int kWaitSteps = 12000;
const char* const kInUseLine = "is in use by another copy of the game; nothing will be saved";
const char* const kNoLockLine = "can't be locked (";

bool FirstScreenShown(const std::string& log)
{
    return log.find("run logos window\n") != std::string::npos ||
           log.find("run mainmenu window\n") != std::string::npos;
}

// What stands in the user folder under the name "running.lock".
enum class LockPlace { Nothing, Folder, Link, Fifo, Socket, ClosedFile, FileLockedByAnother };

struct LockPlaceCase
{
    const char* label;
    LockPlace place;
};

void PrintTo(const LockPlaceCase& c, std::ostream* os)
{
    *os << c.label;
}

const LockPlaceCase kLockPlaces[] = {
    {"Nothing", LockPlace::Nothing},
    {"Folder", LockPlace::Folder},
    {"LinkToAFileElsewhere", LockPlace::Link},
    {"Fifo", LockPlace::Fifo},
    {"Socket", LockPlace::Socket},
    {"FileThePlayerCantOpen", LockPlace::ClosedFile},
    {"FileLockedByAnotherProgram", LockPlace::FileLockedByAnother},
};

class OneWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof(buffer)), nullptr);
        mOldCwd = buffer;
        mRun = mHome.Path() + "/run";
        fs::create_directories(mRun);
        fs::create_directory_symlink(std::string(RZ_SOURCE_DIR) + "/assets", mRun + "/assets");
        std::error_code ec;
        fs::create_hard_link(RZ_RIZURUDE_EXE, mRun + "/rizurude", ec);
        if (ec)
            fs::copy_file(RZ_RIZURUDE_EXE, mRun + "/rizurude");
        ASSERT_EQ(chdir(mRun.c_str()), 0);
        mLogPath = mHome.UserFolder() + "/log.txt";
        mOutputPath = mHome.Path() + "/output.txt";
        mLockPath = mHome.UserFolder() + "/running.lock";
        // The player owns the whole data folder.
        PlayerIdentity::GiveToPlayer(mHome.Path());
    }

    void TearDown() override
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        SetFixedFrameStep(0);
        if (Globals().mApp)
            ShutdownProgram();
        Globals().mQuit = false;
        FreeSettings();
        if (mOtherLock >= 0)
            close(mOtherLock);
        BecomeRootAgain();
        EXPECT_EQ(chdir(mOldCwd.c_str()), 0);
    }

    // From here on this process acts as the ordinary player: root would be
    // let into any file.
    void BecomePlayer() { mPlayer.BecomePlayer(); }
    void BecomeRootAgain() { mPlayer.BecomeRootAgain(); }

    // Puts the thing at the lock's place, as root where root would make it
    // (a file only root may open).
    void PlaceAtLock(LockPlace place)
    {
        switch (place) {
        case LockPlace::Nothing:
            break;
        case LockPlace::Folder:
            fs::create_directory(mLockPath);
            break;
        case LockPlace::Link:
            ASSERT_TRUE(WriteTextFile(mLinkTarget, "not the game's"));
            fs::create_symlink(mLinkTarget, mLockPath);
            break;
        case LockPlace::Fifo:
            ASSERT_EQ(mkfifo(mLockPath.c_str(), 0644), 0);
            break;
        case LockPlace::Socket: {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(mLockPath.size(), sizeof(address.sun_path));
            mLockPath.copy(address.sun_path, mLockPath.size());
            ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
            close(fd);
            break;
        }
        case LockPlace::ClosedFile: {
            ASSERT_TRUE(WriteTextFile(mLockPath, ""));
            ASSERT_EQ(chmod(mLockPath.c_str(), 0), 0);
            if (geteuid() == 0) {
                ASSERT_EQ(chown(mLockPath.c_str(), 0, 0), 0);
            }
            break;
        }
        case LockPlace::FileLockedByAnother:
            mOtherLock = open(mLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(mOtherLock, 0);
            ASSERT_EQ(flock(mOtherLock, LOCK_EX | LOCK_NB), 0);
            if (geteuid() == 0) {
                ASSERT_EQ(chown(mLockPath.c_str(), kPlayerUid, kPlayerGid), 0);
            }
            break;
        }
    }

    // The thing at the lock's place is still what was put there.
    void ExpectLockPlaceAsItWas(LockPlace place)
    {
        const fs::file_status status = fs::symlink_status(mLockPath);
        switch (place) {
        case LockPlace::Nothing:
            EXPECT_FALSE(fs::exists(status));
            break;
        case LockPlace::Folder:
            EXPECT_TRUE(fs::is_directory(status));
            EXPECT_TRUE(fs::is_empty(mLockPath));
            break;
        case LockPlace::Link:
            EXPECT_TRUE(fs::is_symlink(status));
            EXPECT_EQ(ReadTextFile(mLinkTarget), "not the game's");
            break;
        case LockPlace::Fifo:
            EXPECT_TRUE(fs::is_fifo(status));
            break;
        case LockPlace::Socket:
            EXPECT_TRUE(fs::is_socket(status));
            break;
        case LockPlace::ClosedFile:
        case LockPlace::FileLockedByAnother:
            EXPECT_TRUE(fs::is_regular_file(status));
            EXPECT_EQ(fs::file_size(mLockPath), 0u);
            break;
        }
    }

    // Starts the built program on the same user folder, as the same player,
    // its terminal output in mOutputPath.
    void LaunchOther()
    {
        const std::string exe = mRun + "/rizurude";
        std::vector<std::string> env = {
            "SDL_VIDEODRIVER=dummy",          "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy",
            "ALSOFT_DRIVERS=null",            "XDG_DATA_HOME=" + mHome.Path(), "HOME=" + mHome.Path(),
        };
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        }
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        const bool asPlayer = mPlayer.ActsAsPlayer();
        mPid = fork();
        ASSERT_GE(mPid, 0);
        if (mPid == 0) {
            // The player entirely, real and saved ids too: the program then
            // runs as a player's would.
            if (asPlayer &&
                (syscall(SYS_setresuid, -1, 0, -1) != 0 || syscall(SYS_setgroups, 0, nullptr) != 0 ||
                 syscall(SYS_setresgid, kPlayerGid, kPlayerGid, kPlayerGid) != 0 ||
                 syscall(SYS_setresuid, kPlayerUid, kPlayerUid, kPlayerUid) != 0))
                _exit(124);
            const int fd = open(mOutputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0)
                _exit(125);
            execve(exe.c_str(), argv, envp.data());
            _exit(127);
        }
    }

    // Waits until the text read by read() holds the first screen's line, or
    // the other copy ended.
    template <typename Read>
    void WaitForOthersFirstScreen(Read read)
    {
        for (int i = 0; i < kWaitSteps && !FirstScreenShown(read()); ++i) {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                // Reaped: its pid may be anyone's by now, never signalled.
                mPid = -1;
                FAIL() << "the other copy ended: " << Output();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(FirstScreenShown(read())) << Output();
    }

    // Asks the other copy to quit; its exit code, -1 when it had ended
    // before.
    int StopOther()
    {
        if (mPid <= 0)
            return -1;
        kill(mPid, SIGTERM);
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    void StartHere()
    {
        StartOptions options;
        options.keepWorkingDirectory = true;
        options.randomSeed = 43;
        TMainMenu::ResetFirstShowing();
        ASSERT_TRUE(StartProgram(options));
        SetFixedFrameStep(50);
    }

    // Frames here until the main menu is the screen (the logos pass).
    void RunUntilMainMenu()
    {
        for (int i = 0; i < 400 && !dynamic_cast<TMainMenu*>(TMyWindowManager::Instance()->GetTopScreen()); ++i)
            RunFrame();
        ASSERT_NE(dynamic_cast<TMainMenu*>(TMyWindowManager::Instance()->GetTopScreen()), nullptr);
        for (int i = 0; i < 10; ++i)
            RunFrame();
    }

    // The one pop-up over the main menu: a message box showing the text of
    // the key.
    static TMessageBoxOkWindow* ShownMessage(const std::string& key)
    {
        TMyWindowManager* manager = TMyWindowManager::Instance();
        EXPECT_EQ(manager->Popups().size(), 1u);
        if (manager->Popups().empty())
            return nullptr;
        auto* box = dynamic_cast<TMessageBoxOkWindow*>(manager->Popups().back());
        EXPECT_NE(box, nullptr);
        if (!box || !box->MessageWidget())
            return nullptr;
        EXPECT_TRUE(box->visible);
        EXPECT_EQ(box->MessageWidget()->text, U(TTerms::Instance()->GetText(key)));
        EXPECT_NE(TTerms::Instance()->GetText(key), key);
        return box;
    }

    // Presses the box's OK button where it is drawn.
    static void PressOk(TMessageBoxOkWindow* box)
    {
        TMyWindow* ok = box->FindChild("ok");
        ASSERT_NE(ok, nullptr);
        int bx = 0, by = 0;
        ok->GetScreenPos(bx, by);
        ClickDesign(bx + ok->w / 2, by + ok->h / 2);
    }

    // A left click at a design point, through the window's layout.
    static void ClickDesign(int x, int y)
    {
        const LayoutMapping layout = CurrentLayoutMapping();
        const int wx = layout.x + static_cast<int>(x * layout.scale);
        const int wy = layout.y + static_cast<int>(y * layout.scale);
        for (uint32_t type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            if (type == SDL_MOUSEMOTION) {
                e.motion.x = wx;
                e.motion.y = wy;
                e.motion.windowID = SDL_GetWindowID(Globals().mWindow);
            } else {
                e.button.button = SDL_BUTTON_LEFT;
                e.button.clicks = 1;
                e.button.x = wx;
                e.button.y = wy;
                e.button.windowID = SDL_GetWindowID(Globals().mWindow);
            }
            SDL_PushEvent(&e);
            RunFrame();
        }
    }

    // The settings file as the next start reads it.
    static TSettings* LoadSavedSettings()
    {
        TPlatform* platform = TPlatform::Instance();
        platform->SetCompanyFolderName("Kestrune Games");
        platform->SetGameFolderName("Rizurude1");
        platform->MakeUserFolders();
        TSettings* settings = CreateSettings("mysettings");
        EXPECT_TRUE(settings->LoadSettings());
        return settings;
    }

    std::string Output() const { return ReadTextFile(mOutputPath); }

    TempDataHome mHome;
    std::string mOldCwd;
    std::string mRun;
    std::string mLogPath;
    std::string mOutputPath;
    std::string mLockPath;
    std::string mLinkTarget = mHome.Path() + "/elsewhere.txt";
    pid_t mPid = -1;
    int mOtherLock = -1;
    PlayerIdentity mPlayer;
};

class OneWriterPlaceTest : public OneWriterTest, public ::testing::WithParamInterface<LockPlaceCase>
{
};

// The first copy adds a player while a second one runs; both quit, the
// second last: the list still holds the player, and the thing at the lock's
// place is as it was.
TEST_P(OneWriterPlaceTest, ASecondCopyNeverDropsAPlayerTheFirstAdded)
{
    PlaceAtLock(GetParam().place);
    BecomePlayer();
    StartHere();
    RunFrame();
    LaunchOther();
    // The second copy keeps its log to its terminal: the first one's log
    // file is not touched.
    WaitForOthersFirstScreen([this] { return Output(); });
    EXPECT_NE(Output().find(kInUseLine), std::string::npos) << Output();
    EXPECT_EQ(ReadTextFile(mLogPath).find(kNoLockLine), std::string::npos) << ReadTextFile(mLogPath);

    // The player is added as the name window's OK adds one.
    GetSettings()->AddUser("Xa");
    GetSettings()->LoadUser();
    for (int i = 0; i < 5; ++i)
        RunFrame();
    SetFixedFrameStep(0);
    ShutdownProgram();
    EXPECT_EQ(StopOther(), 0) << Output();

    TSettings* settings = LoadSavedSettings();
    ASSERT_EQ(settings->GetUserCount(), 1);
    EXPECT_EQ(settings->GetUserName(0), "Xa");
    EXPECT_TRUE(fs::exists(mHome.UserFolder() + "/user1"));
    ExpectLockPlaceAsItWas(GetParam().place);
}

// The second copy says on screen that the game runs already and that it
// closes; nothing done in it reaches the user folder, and its OK button,
// pressed where it is drawn, ends it cleanly.
TEST_P(OneWriterPlaceTest, ASecondCopySaysSoAndClosesSavingNothing)
{
    PlaceAtLock(GetParam().place);
    BecomePlayer();
    // This process starts as a fresh copy of the game would: its log has
    // no file open yet.
    TLog::Destroy();
    LaunchOther();
    WaitForOthersFirstScreen([this] { return ReadTextFile(mLogPath); });
    const std::string firstLog = ReadTextFile(mLogPath);

    StartHere();
    EXPECT_TRUE(TPlatform::Instance()->UserFolderInUse());
    // The message comes at once, without the logos first.
    ASSERT_NE(dynamic_cast<TMainMenu*>(TMyWindowManager::Instance()->GetTopScreen()), nullptr);
    RunUntilMainMenu();
    TMessageBoxOkWindow* box = ShownMessage("gamerunning");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(TTerms::Instance()->GetText("gamerunning").find("closes"), std::string::npos);
    // Its title bar says what the box is about, as every other box's does.
    ASSERT_NE(box->CaptionWidget(), nullptr);
    EXPECT_EQ(box->CaptionWidget()->text, U(TTerms::Instance()->GetText("gamerunning_caption")));
    EXPECT_NE(TTerms::Instance()->GetText("gamerunning_caption"), "gamerunning_caption");

    // Whatever would save here leaves no file behind, and no second message.
    // A name with a space: a temporary folder's random name never holds it.
    GetSettings()->AddUser("Yb Second");
    GetSettings()->LoadUser();
    RunFrame();
    EXPECT_EQ(TMyWindowManager::Instance()->Popups().size(), 1u);
    EXPECT_FALSE(fs::exists(mHome.UserFolder() + "/settings.dat"));
    EXPECT_FALSE(fs::exists(mHome.UserFolder() + "/user1"));
    EXPECT_FALSE(fs::exists(mHome.UserFolder() + "/1"));

    PressOk(box);
    for (int i = 0; i < 40 && !Globals().mQuit; ++i)
        RunFrame();
    EXPECT_TRUE(Globals().mQuit);

    SetFixedFrameStep(0);
    ShutdownProgram();
    // The first copy's log holds nothing of the second.
    EXPECT_EQ(ReadTextFile(mLogPath).compare(0, firstLog.size(), firstLog), 0);
    EXPECT_EQ(ReadTextFile(mLogPath).find("Yb Second"), std::string::npos);
    EXPECT_EQ(StopOther(), 0) << Output();
    EXPECT_FALSE(fs::exists(mHome.UserFolder() + "/user1"));
    ExpectLockPlaceAsItWas(GetParam().place);
}

INSTANTIATE_TEST_SUITE_P(Places, OneWriterPlaceTest, ::testing::ValuesIn(kLockPlaces), LabelName<LockPlaceCase>);

// A user folder the player may write in but not open as a folder can't be
// locked: the log and the screen say that a second copy would not be kept
// out, and the game goes on saving.
TEST_F(OneWriterTest, WhereNoLockCanBeTakenTheScreenSaysSoAndSavesGoOn)
{
    BecomePlayer();
    ASSERT_EQ(chmod(mHome.UserFolder().c_str(), 0300), 0);
    TLog::Destroy();
    StartHere();
    EXPECT_FALSE(TPlatform::Instance()->UserFolderInUse());
    EXPECT_TRUE(TPlatform::Instance()->UserFolderUnguarded());
    RunUntilMainMenu();
    TMessageBoxOkWindow* box = ShownMessage("nolock");
    ASSERT_NE(box, nullptr);
    PressOk(box);
    for (int i = 0; i < 40 && !TMyWindowManager::Instance()->Popups().empty(); ++i)
        RunFrame();
    EXPECT_TRUE(TMyWindowManager::Instance()->Popups().empty());
    EXPECT_FALSE(Globals().mQuit);

    GetSettings()->AddUser("Zc");
    GetSettings()->LoadUser();
    RunFrame();
    SetFixedFrameStep(0);
    ShutdownProgram();
    EXPECT_EQ(chmod(mHome.UserFolder().c_str(), 0700), 0);
    const std::string log = ReadTextFile(mLogPath);
    EXPECT_NE(log.find(kNoLockLine), std::string::npos) << log;
    TSettings* settings = LoadSavedSettings();
    ASSERT_EQ(settings->GetUserCount(), 1);
    EXPECT_EQ(settings->GetUserName(0), "Zc");
}

} // namespace
