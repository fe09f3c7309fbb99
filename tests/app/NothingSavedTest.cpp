// Where nothing can be saved, the game says so once when the main menu first
// shows, naming the folder and the reason, and never claims that progress is
// kept: a player made then plays the session and is told that nothing will
// be kept. Each case of a user folder the player can't save in (a link, a
// file, a FIFO, another user's folder, a folder the player owns but can't
// write, a home folder that doesn't exist) runs the whole game in this
// process by real SDL events, as an ordinary player.
#include "engine/files/Log.h"
#include "engine/files/SaveWriter.h"
#include "engine/text/Terms.h"
#include "game/Settings.h"
#include "gui/MessageBox.h"
#include "gui/SaveFaultText.h"
#include "game/RoadSupport.h"
#include "support/CaseNames.h"
#include "support/LogLines.h"
#include "support/PlayerIdentity.h"

#include <filesystem>
#include <cstdlib>
#include <functional>
#include <optional>
#include <pwd.h>
#include <ostream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The folders of a case: the data folder named by XDG_DATA_HOME, the
// company and game folders in it, a folder elsewhere a link may lead to, a
// home folder that doesn't exist, and the player's home in the password
// database.
struct Folders
{
    std::string data;
    std::string company;
    std::string game;
    std::string elsewhere;
    std::string missingHome;
    std::string lockedHome;
    std::string passwordHome;
};

// The folder the player is told about; the last two are the game's folder
// in the home named by HOME, which doesn't exist, and in the password
// database's home of the player, where HOME is not set.
enum class Faulty { Data, Company, Game, GameInMissingHome, GameInPasswordHome, LockedHome };

struct FolderCase
{
    const char* label;
    // Made as root before the player owns everything under the data folder.
    std::function<void(const Folders&)> plant;
    // Done as root after that (modes, another owner).
    std::function<void(const Folders&)> afterwards;
    Faulty faulty;        // the folder the player is told about
    const char* causeKey; // the reason as the text table words it
    const char* logged;   // the reason as the log gives it
    bool needsRoot;       // only root can give a folder away or act as the player
    // The folder the log names as the one that could not be made (in the
    // faulty folder, which can't be written); none when nothing was to be
    // made there.
    std::function<std::string(const Folders&)> unmade = nullptr;
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.label;
}

void MakeFolders(const Folders& f)
{
    fs::create_directories(f.game);
}

void MakeCompany(const Folders& f)
{
    fs::create_directories(f.company);
}

void Chmod(const std::string& path, mode_t mode)
{
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

void GiveToRoot(const std::string& path)
{
    ASSERT_EQ(lchown(path.c_str(), 0, 0), 0) << path;
}

const char* const kPlanted = "not the game's";

void PlantFile(const std::string& path)
{
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(WriteTextFile(path, kPlanted));
}

void PlantFifo(const std::string& path)
{
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
}

void PlantLink(const std::string& path, const std::string& target)
{
    fs::create_directories(fs::path(path).parent_path());
    fs::create_directory_symlink(target, path);
}

// The player's data folder is taken from a home folder that isn't there.
void LeaveHomeMissing(const Folders& f)
{
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", f.missingHome.c_str(), 1);
}

// The player's data folder is taken from a home folder that can't be
// written (its mode 0500, as the player's).
void LockHome(const Folders& f)
{
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", f.lockedHome.c_str(), 1);
    Chmod(f.lockedHome, 0500);
}

// Neither XDG_DATA_HOME nor HOME is set: the home is the password
// database's, as for a system user whose home is "/nonexistent".
void LeaveOnlyThePasswordHome(const Folders&)
{
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
}

const char* const kCantWrite = "can't be written (Permission denied)";

const FolderCase kCases[] = {
    {"GameFolderMode000", MakeFolders, [](const Folders& f) { Chmod(f.game, 0); }, Faulty::Game,
     "savewhy_cantwrite", kCantWrite, false},
    {"GameFolderMode0100", MakeFolders, [](const Folders& f) { Chmod(f.game, 0100); }, Faulty::Game,
     "savewhy_cantwrite", kCantWrite, false},
    {"GameFolderMode0500", MakeFolders, [](const Folders& f) { Chmod(f.game, 0500); }, Faulty::Game,
     "savewhy_cantwrite", kCantWrite, false},
    {"GameFolderLink", [](const Folders& f) { PlantLink(f.game, f.elsewhere); }, nullptr, Faulty::Game,
     "savewhy_link", "refused: a link, not a folder", false},
    {"GameFolderFile", [](const Folders& f) { PlantFile(f.game); }, nullptr, Faulty::Game, "savewhy_notfolder",
     "refused: not a folder", false},
    {"GameFolderFifo", [](const Folders& f) { PlantFifo(f.game); }, nullptr, Faulty::Game, "savewhy_notfolder",
     "refused: not a folder", false},
    {"GameFolderOfAnotherUser", MakeFolders, [](const Folders& f) { GiveToRoot(f.game); }, Faulty::Game,
     "savewhy_otheruser", "refused: it belongs to another user", true},
    {"CompanyFolderMode000", MakeFolders, [](const Folders& f) { Chmod(f.company, 0); }, Faulty::Company,
     "savewhy_cantwrite", kCantWrite, false},
    {"CompanyFolderMode0500", MakeCompany, [](const Folders& f) { Chmod(f.company, 0500); }, Faulty::Company,
     "savewhy_cantwrite", kCantWrite, false, [](const Folders& f) { return f.game; }},
    {"CompanyFolderLink", [](const Folders& f) { PlantLink(f.company, f.elsewhere); }, nullptr, Faulty::Company,
     "savewhy_link", "refused: a link, not a folder", false},
    {"CompanyFolderFile", [](const Folders& f) { PlantFile(f.company); }, nullptr, Faulty::Company,
     "savewhy_notfolder", "refused: not a folder", false},
    {"CompanyFolderFifo", [](const Folders& f) { PlantFifo(f.company); }, nullptr, Faulty::Company,
     "savewhy_notfolder", "refused: not a folder", false},
    {"CompanyFolderOfAnotherUser", MakeCompany, [](const Folders& f) { GiveToRoot(f.company); }, Faulty::Company,
     "savewhy_otheruser", "refused: it belongs to another user", true},
    {"DataHomeIsAFile", [](const Folders& f) { PlantFile(f.data); }, nullptr, Faulty::Data, "savewhy_notfolder",
     "refused: not a folder", false},
    {"DataHomeIsAFifo", [](const Folders& f) { PlantFifo(f.data); }, nullptr, Faulty::Data, "savewhy_notfolder",
     "refused: not a folder", false},
    {"HomeFolderMode0500", [](const Folders& f) { fs::create_directories(f.lockedHome); }, LockHome,
     Faulty::LockedHome, "savewhy_cantwrite", kCantWrite, false, [](const Folders& f) { return f.lockedHome + "/.local"; }},
    {"HomeFolderMissing", LeaveHomeMissing, nullptr, Faulty::GameInMissingHome, "savewhy_homegone",
     "refused: its home folder", false},
    {"PasswordHomeMissing", LeaveOnlyThePasswordHome, nullptr, Faulty::GameInPasswordHome, "savewhy_homegone",
     "refused: its home folder", true},
};

// Every "$$" of text becomes part.
std::u16string Fill(std::u16string text, const std::u16string& part)
{
    for (size_t at = text.find(u"$$"); at != std::u16string::npos; at = text.find(u"$$", at + part.size()))
        text.replace(at, 2, part);
    return text;
}

class NothingSavedTest : public RoadFixture, public ::testing::WithParamInterface<FolderCase>
{
protected:
    void SetUp() override
    {
        RoadFixture::SetUp();
        mFolders.data = mHome.Path() + "/data";
        mFolders.company = mFolders.data + "/Kestrune Games";
        mFolders.game = mFolders.company + "/Rizurude1";
        mFolders.elsewhere = mHome.Path() + "/elsewhere";
        mFolders.missingHome = mHome.Path() + "/home";
        mFolders.lockedHome = mHome.Path() + "/lockedhome";
        if (const passwd* entry = getpwuid(kPlayerUid))
            mFolders.passwordHome = entry->pw_dir;
        fs::create_directories(mFolders.elsewhere);
        if (const char* home = std::getenv("HOME"))
            mOldHome = home;
        // The tests' own data folder stays as it is; the game looks here.
        setenv("XDG_DATA_HOME", mFolders.data.c_str(), 1);
    }

    void TearDown() override
    {
        Stop();
        mPlayer.BecomeRootAgain();
        if (mOldHome)
            setenv("HOME", mOldHome->c_str(), 1);
        RoadFixture::TearDown();
        // The folders as they were given, so that they can be removed.
        for (const std::string& folder : {mFolders.company, mFolders.game, mFolders.lockedHome}) {
            struct stat info{};
            if (lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                chmod(folder.c_str(), 0700);
        }
    }

    std::string FaultyFolder() const
    {
        switch (GetParam().faulty) {
        case Faulty::Data:
            return mFolders.data;
        case Faulty::Company:
            return mFolders.company;
        case Faulty::Game:
            return mFolders.game;
        case Faulty::GameInMissingHome:
            return mFolders.missingHome + "/.local/share/Kestrune Games/Rizurude1";
        case Faulty::GameInPasswordHome:
            return mFolders.passwordHome + "/.local/share/Kestrune Games/Rizurude1";
        case Faulty::LockedHome:
            return mFolders.lockedHome;
        }
        return std::string();
    }

    // The text the player reads: the lead text with the reason in it, the
    // reason naming the folder.
    std::u16string Told(const std::string& leadKey) const
    {
        EXPECT_LE(U(FaultyFolder()).size(), kMaxShownFolderChars) << "the test's folders are shown whole";
        const TTerms* terms = TTerms::Instance();
        EXPECT_NE(terms->GetText(leadKey), leadKey);
        EXPECT_NE(terms->GetText(GetParam().causeKey), GetParam().causeKey);
        return Fill(terms->GetWText(leadKey), Fill(terms->GetWText(GetParam().causeKey), U(FaultyFolder())));
    }

    // The message boxes open now.
    static std::vector<TMessageBoxOkWindow*> MessageBoxes()
    {
        std::vector<TMessageBoxOkWindow*> boxes;
        for (TMyWindow* popup : GetWindowManager()->Popups())
            if (auto* box = dynamic_cast<TMessageBoxOkWindow*>(popup))
                boxes.push_back(box);
        return boxes;
    }

    // Frames until a message box stands still (a tip may stand over it),
    // then a few more: the one box shows the caption and that text, which
    // fits it.
    TMessageBoxOkWindow* ExpectOneBox(const std::string& captionKey, const std::u16string& text)
    {
        FramesUntil([] {
            const auto boxes = MessageBoxes();
            return !boxes.empty() && boxes.front()->IsStaying();
        });
        Frames(10);
        const auto boxes = MessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (boxes.empty() || !boxes.front()->IsStaying() || !boxes.front()->MessageWidget())
            return nullptr;
        const TSimpleTextImage* caption = boxes.front()->CaptionWidget();
        EXPECT_TRUE(caption && caption->text == TTerms::Instance()->GetWText(captionKey));
        EXPECT_NE(TTerms::Instance()->GetText(captionKey), captionKey);
        TSimpleTextImage* message = boxes.front()->MessageWidget();
        EXPECT_EQ(TTerms::Instance()->ToNarrow(message->text), TTerms::Instance()->ToNarrow(text));
        EXPECT_NE(message->text.find(U(FaultyFolder())), std::u16string::npos);
        EXPECT_LE(message->MeasureWrapped(message->w, message->text), message->h);
        return boxes.front();
    }

    // Nothing the game does reached the folders: no file was made where it
    // saves or where a link leads, and what stood there is as it was.
    void ExpectNothingWritten() const
    {
        EXPECT_TRUE(fs::is_empty(mFolders.elsewhere));
        EXPECT_FALSE(fs::exists(fs::symlink_status(mFolders.missingHome)));
        if (GetParam().faulty == Faulty::GameInPasswordHome) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(mFolders.passwordHome)));
        }
        if (GetParam().faulty == Faulty::GameInMissingHome || GetParam().faulty == Faulty::GameInPasswordHome)
            return;
        if (GetParam().faulty == Faulty::LockedHome) {
            EXPECT_TRUE(fs::is_empty(mFolders.lockedHome));
            return;
        }
        const fs::file_status data = fs::symlink_status(mFolders.data);
        if (fs::is_fifo(data))
            return;
        if (fs::is_regular_file(data)) {
            EXPECT_EQ(ReadTextFile(mFolders.data), kPlanted);
            return;
        }
        ASSERT_TRUE(fs::is_directory(data));
        for (const auto& entry : fs::recursive_directory_iterator(mFolders.data)) {
            if (entry.is_regular_file()) {
                EXPECT_EQ(ReadTextFile(entry.path().string()), kPlanted) << entry.path();
            }
        }
    }

    Folders mFolders;
    std::optional<std::string> mOldHome;
    PlayerIdentity mPlayer;
};

TEST_P(NothingSavedTest, TheMenuSaysWhyOnceAndANewPlayerPlaysTheSessionUntold)
{
    const FolderCase& c = GetParam();
    if (c.needsRoot && geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder away or act as the player";
    if (c.faulty == Faulty::GameInPasswordHome && (mFolders.passwordHome.empty() || fs::exists(mFolders.passwordHome)))
        GTEST_SKIP() << "the player's home in the password database exists";
    c.plant(mFolders);
    PlayerIdentity::GiveToPlayer(mHome.Path());
    if (c.afterwards)
        c.afterwards(mFolders);
    LogLines log;
    mPlayer.BecomePlayer();
    // A fresh start: the log has no file open yet.
    TLog::Destroy();
    Start(40);
    SkipLogos();

    // The log names the folder and the real cause.
    int named = 0;
    for (const std::string& line : log.lines) {
        named += line.find("user folder " + FaultyFolder()) != std::string::npos &&
                 line.find(c.logged) != std::string::npos && line.find("nothing will be saved") != std::string::npos &&
                 (!c.unmade || line.find("folder " + c.unmade(mFolders) + " can't be made: " + FaultyFolder() +
                                         " can't be written") != std::string::npos);
        EXPECT_TRUE(line.find("user folder") == std::string::npos ||
                    line.find("No such file or directory") == std::string::npos)
            << line;
    }
    EXPECT_EQ(named, 1);

    // One message on the first showing of the menu: why nothing is saved.
    TMessageBoxOkWindow* box = ExpectOneBox("nosave_caption", Told("nosave"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetWindowManager()->Popups().size(), 1u);
    ClickWindow(box->FindChild("ok"));
    ASSERT_TRUE(FramesUntil(MenuReady));

    // A new player plays this session; the player was told already, so no
    // failed save says it again.
    ClickWindow(TopScreenAs<TMainMenu>()->playButton);
    auto* nameWindow = WaitPopup<TUserNameWindow>();
    ASSERT_NE(nameWindow, nullptr);
    Type("Ann");
    ClickWindow(Child(nameWindow, "ok"));
    DrainSaves();
    ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TMapWindow>() != nullptr; }));
    TSettings* settings = GetSettings();
    EXPECT_EQ(settings->GetUserCount(), 1);
    EXPECT_EQ(settings->GetCurrentUserName(), "Ann");
    WaitMap();
    Frames(10);
    EXPECT_TRUE(MessageBoxes().empty());

    // Painting saves nothing and opens no other message.
    OpenBox(0);
    ASSERT_TRUE(WaitPlaying(0));
    PaintRegions(3);
    DrainSaves();
    Frames(5);
    EXPECT_TRUE(MessageBoxes().empty());
    Stop();
    mPlayer.BecomeRootAgain();

    ExpectNothingWritten();
}

INSTANTIATE_TEST_SUITE_P(Folders, NothingSavedTest, ::testing::ValuesIn(kCases), LabelName<FolderCase>);

} // namespace
