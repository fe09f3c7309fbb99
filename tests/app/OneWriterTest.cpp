// Two copies of the game on one user folder: the one started first keeps the
// folder, the second runs without saving and says so on screen, so the list
// of players the first one keeps is never overwritten by the second's. One
// copy runs in this process (real SDL events through the frame loop), the
// other is the built program, each with the shipped assets.
#include "app/GameHost.h"
#include "engine/EngineGlobals.h"
#include "engine/LayoutMapping.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Platform.h"
#include "engine/Terms.h"
#include "game/Settings.h"
#include "game/screens/MainMenu.h"
#include "gui/MessageBox.h"
#include "gui/WindowManager.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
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

bool FirstScreenShown(const std::string& log)
{
    return log.find("run logos window\n") != std::string::npos ||
           log.find("run mainmenu window\n") != std::string::npos;
}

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
        EXPECT_EQ(chdir(mOldCwd.c_str()), 0);
    }

    // Starts the built program on the same user folder, its terminal output
    // in mOutputPath.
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
        mPid = fork();
        ASSERT_GE(mPid, 0);
        if (mPid == 0) {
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
            ASSERT_NE(waitpid(mPid, &status, WNOHANG), mPid) << "the other copy ended: " << Output();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(FirstScreenShown(read())) << Output();
    }

    // Asks the other copy to quit; its exit code.
    int StopOther()
    {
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

    std::string Output() const { return ReadTextFile(mOutputPath); }

    TempDataHome mHome;
    std::string mOldCwd;
    std::string mRun;
    std::string mLogPath;
    std::string mOutputPath;
    pid_t mPid = -1;
};

// The first copy adds a player while a second one runs; both quit, the
// second last: the list still holds the player.
TEST_F(OneWriterTest, ASecondCopyNeverDropsAPlayerTheFirstAdded)
{
    StartHere();
    RunFrame();
    LaunchOther();
    // The second copy keeps its log to its terminal: the first one's log
    // file is not touched.
    WaitForOthersFirstScreen([this] { return Output(); });
    EXPECT_NE(Output().find(kInUseLine), std::string::npos) << Output();

    // The player is added as the name window's OK adds one.
    GetSettings()->AddUser("Xa");
    GetSettings()->LoadUser();
    for (int i = 0; i < 5; ++i)
        RunFrame();
    SetFixedFrameStep(0);
    ShutdownProgram();
    EXPECT_EQ(StopOther(), 0) << Output();

    TPlatform* platform = TPlatform::Instance();
    platform->SetCompanyFolderName("Kestrune Games");
    platform->SetGameFolderName("Rizurude1");
    platform->MakeUserFolders();
    TSettings* settings = CreateSettings("mysettings");
    ASSERT_TRUE(settings->LoadSettings());
    ASSERT_EQ(settings->GetUserCount(), 1);
    EXPECT_EQ(settings->GetUserName(0), "Xa");
    EXPECT_TRUE(fs::exists(mHome.UserFolder() + "/user1"));
}

// The second copy says on screen that the game runs already; what is done
// in it leaves the user folder as it was, and its OK button, pressed where
// it is drawn, closes the message.
TEST_F(OneWriterTest, ASecondCopySaysSoAndSavesNothing)
{
    // This process starts as a fresh copy of the game would: its log has
    // no file open yet.
    TLog::Destroy();
    LaunchOther();
    WaitForOthersFirstScreen([this] { return ReadTextFile(mLogPath); });
    const std::string firstLog = ReadTextFile(mLogPath);

    StartHere();
    EXPECT_TRUE(TPlatform::Instance()->UserFolderInUse());
    RunUntilMainMenu();
    TMyWindowManager* manager = TMyWindowManager::Instance();
    ASSERT_EQ(manager->Popups().size(), 1u);
    auto* box = dynamic_cast<TMessageBoxOkWindow*>(manager->Popups().back());
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->MessageWidget(), nullptr);
    EXPECT_TRUE(box->visible);
    EXPECT_EQ(box->MessageWidget()->text, U(TTerms::Instance()->GetText("gamerunning")));
    EXPECT_NE(TTerms::Instance()->GetText("gamerunning"), "gamerunning");

    // Adding a player here leaves no file behind, and no second message.
    GetSettings()->AddUser("Yb");
    GetSettings()->LoadUser();
    RunFrame();
    EXPECT_EQ(manager->Popups().size(), 1u);
    EXPECT_FALSE(fs::exists(mHome.UserFolder() + "/settings.dat"));
    EXPECT_FALSE(fs::exists(mHome.UserFolder() + "/user1"));
    EXPECT_FALSE(fs::exists(mHome.UserFolder() + "/1"));

    TMyWindow* ok = box->FindChild("ok");
    ASSERT_NE(ok, nullptr);
    int bx = 0, by = 0;
    ok->GetScreenPos(bx, by);
    ClickDesign(bx + ok->w / 2, by + ok->h / 2);
    for (int i = 0; i < 40 && !manager->Popups().empty(); ++i)
        RunFrame();
    EXPECT_TRUE(manager->Popups().empty());

    SetFixedFrameStep(0);
    ShutdownProgram();
    // The first copy's log holds nothing of the second.
    EXPECT_EQ(ReadTextFile(mLogPath).compare(0, firstLog.size(), firstLog), 0);
    EXPECT_EQ(ReadTextFile(mLogPath).find("Yb"), std::string::npos);
    EXPECT_EQ(StopOther(), 0) << Output();
    EXPECT_FALSE(fs::exists(mHome.UserFolder() + "/user1"));
}

} // namespace
