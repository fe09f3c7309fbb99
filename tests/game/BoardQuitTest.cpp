// Quitting (each of the quit ways) while the board loads a
// large picture opened from the map, through the real main loop: the load
// ends within a look at the event queue of the quit, wherever it was (the
// description's parse, its regions, the id image, the palette made after
// it), the board keeps nothing of it, tells nothing and writes nothing for
// it, and the loop ends at once. The settings are saved at shutdown as after any quit, and the
// picture's progress file is left as it was.
#include "CollidingPicture.h"
#include "QuitWays.h"
#include "game/RoadSupport.h"

#include "engine/process/QuitWatch.h"
#include "engine/files/SaveWriter.h"
#include "engine/work/WorkStop.h"
#include "engine/files/Xml.h"
#include "game/MapPreviews.h"
#include "game/PictureFile.h"
#include "game/Settings.h"
#include "game/Stages.h"

#include <tinyxml.h>

#include <filesystem>
#include <sys/stat.h>
#include <memory>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The main thread's steps of work under a stop, and the step at which the
// hook quits the game the chosen way.
std::thread::id gBoardThread;
long gBoardSteps = 0;
long gBoardQuitAt = 0;
const QuitWay* gBoardQuitWay = nullptr;
bool gBoardQuitMade = false;
long gBoardStepsAfterQuit = 0;
uint64_t gBoardFramesAtQuit = 0;

void QuitAtAStep(bool)
{
    // The map's preview workers take steps of their own meanwhile.
    if (std::this_thread::get_id() != gBoardThread)
        return;
    ++gBoardSteps;
    if (gBoardQuitMade) {
        ++gBoardStepsAfterQuit;
        return;
    }
    if (gBoardQuitWay && gBoardSteps == gBoardQuitAt) {
        gBoardQuitMade = true;
        gBoardFramesAtQuit = GetFrameCounts().frames;
        gBoardQuitWay->quit();
    }
}

// Where in the load the quit comes.
enum class During { Parse, Pixels, Palette };

struct BoardQuit
{
    const char* name;
    const QuitWay& way;
    During during;
};

void PrintTo(const BoardQuit& c, std::ostream* os)
{
    *os << c.name;
}

const BoardQuit kBoardQuits[] = {
    {"SigtermDuringTheParse", kQuitWays[0], During::Parse},
    {"WindowClosedDuringTheParse", kQuitWays[1], During::Parse},
    {"AltF4DuringTheParse", kQuitWays[2], During::Parse},
    {"SigtermAfterTheParse", kQuitWays[0], During::Pixels},
    {"AltF4WhileThePaletteIsMade", kQuitWays[2], During::Palette},
    {"SighupDuringTheParse", kQuitWays[3], During::Parse},
    {"SigquitWhileThePaletteIsMade", kQuitWays[4], During::Palette},
};

class BoardQuitTest : public RoadFixture, public ::testing::WithParamInterface<BoardQuit>
{
protected:
    void SetUp() override
    {
        RoadFixture::SetUp();
        LinkPicturesOneByOne();
        gBoardThread = std::this_thread::get_id();
        gBoardSteps = gBoardQuitAt = gBoardStepsAfterQuit = 0;
        gBoardQuitWay = nullptr;
        gBoardQuitMade = false;
        SetWorkStepHook(QuitAtAStep);
    }
    void TearDown() override
    {
        SetWorkStepHook(nullptr);
        gBoardQuitWay = nullptr;
        RoadFixture::TearDown();
    }

    // The steps of a whole load of the file, made on this thread under a
    // stop never asked for.
    static long StepsOf(const std::function<void()>& load)
    {
        TWorkStop never;
        const TWorkStopScope scope(never);
        const long before = gBoardSteps;
        load();
        return gBoardSteps - before;
    }
};

TEST_P(BoardQuitTest, QuittingWhileTheBoardLoadsALargePictureEndsTheLoadAndTheLoop)
{
    Start();
    SkipLogos();
    NewPlayer("Quinn");
    ASSERT_TRUE(FramesUntil(MapReady));
    // The first picture of the first page becomes 40,000 regions of
    // colliding colours, with its images.
    constexpr int kRegions = 40000;
    WriteCollidingPicture("assets/pictures/colliding", kRegions);
    std::string first;
    ReplaceFirstPicture("assets/pictures/colliding.xml", first);
    if (HasFatalFailure())
        return;
    const std::string folder = GetSettings()->GetCurrentUserFolder();
    ASSERT_FALSE(folder.empty());

    // How many steps the description's parse and the whole load take, and
    // the picture's progress as a player left it: a region painted.
    const long parseSteps = StepsOf([&] {
        std::unique_ptr<TiXmlDocument> doc;
        ASSERT_NE(LoadXmlFile(first, doc), nullptr);
    });
    const std::string progress = PictureProgressPath(first, folder);
    const long loadSteps = StepsOf([&] {
        TColorByNumber picture;
        ASSERT_TRUE(picture.LoadPicture(first, folder));
        picture.Model().regions[0].painted = true;
        picture.SaveProgress(picture.GetProgressPath());
        EXPECT_EQ(picture.GetProgressPath(), progress);
    });
    WaitForSaveOf(progress);
    // A step for each region measured and each parsed.
    ASSERT_GT(parseSteps, 2 * kRegions);
    ASSERT_GT(loadSteps, parseSteps + 2 * kRegions);
    const std::string progressFile = mHome.UserFolder() + "/" + folder + "/" + PictureBaseName(first) + ".dat";
    const std::vector<uint8_t> progressBytes = ReadFileBytes(progressFile);
    ASSERT_FALSE(progressBytes.empty()) << progressFile;
    const FileStamp progressStamp = StampOf(progress);

    // The quit comes five sixths into the description's parse (past its
    // measure), half-way through what follows it, or half-way through the
    // palette's swatches, a step each, made once the load is over.
    switch (GetParam().during) {
    case During::Parse:
        gBoardQuitAt = parseSteps * 5 / 6;
        break;
    case During::Pixels:
        gBoardQuitAt = (parseSteps + loadSteps) / 2;
        break;
    case During::Palette:
        gBoardQuitAt = loadSteps + kRegions / 2;
        break;
    }
    gBoardQuitWay = &GetParam().way;
    gBoardSteps = 0;
    OpenBox(0);
    ASSERT_TRUE(FramesUntil([] { return Globals().mQuit || GetBoard()->mState == TBoardMahjong::kStatePlaying; }));
    ASSERT_TRUE(gBoardQuitMade) << "the board's load took no step that answers a quit";
    EXPECT_TRUE(Globals().mQuit);

    // The load saw the quit at its next look at the queue and ended there.
    EXPECT_LE(gBoardStepsAfterQuit, TQuitWatch::kStepsPerLook + 16);
    // The frame that ran the load was the last one.
    EXPECT_LE(GetFrameCounts().frames - gBoardFramesAtQuit, 1u);
    TBoardMahjong* board = GetBoard();
    EXPECT_FALSE(board->mPicture.IsLoaded());
    EXPECT_TRUE(board->mPicture.Model().regions.empty()) << "a half-made picture";
    EXPECT_NE(board->mState, TBoardMahjong::kStatePlaying);
    EXPECT_TRUE(board->mPalette.items.empty());
    EXPECT_EQ(TopPopup(), nullptr) << "a box came up";
    const std::string log = ReadTextFile(mHome.UserFolder() + "/log.txt");
    EXPECT_EQ(log.find("can't be played"), std::string::npos) << log;
    EXPECT_EQ(log.find("File not found"), std::string::npos) << log;
    EXPECT_EQ(log.find("picture " + first), std::string::npos) << log;

    // Shutdown saves the settings as after any quit; the picture's progress
    // is as the player left it.
    const std::string settingsFile = mHome.UserFolder() + "/settings.dat";
    const FileStamp settingsBefore = StampOf("user:settings.dat");
    Stop();
    struct stat info{};
    ASSERT_EQ(::stat(settingsFile.c_str(), &info), 0);
    const int64_t settingsModified =
        static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    EXPECT_TRUE(!settingsBefore.exists || info.st_ino != settingsBefore.inode ||
                settingsModified != settingsBefore.modifiedNs)
        << "the settings were not saved at shutdown";
    EXPECT_EQ(ReadFileBytes(progressFile), progressBytes);
    struct stat progressInfo{};
    ASSERT_EQ(::stat(progressFile.c_str(), &progressInfo), 0);
    EXPECT_EQ(progressInfo.st_ino, progressStamp.inode) << "the progress file was written again";
    EXPECT_EQ(static_cast<int64_t>(progressInfo.st_mtim.tv_sec) * 1000000000 + progressInfo.st_mtim.tv_nsec,
              progressStamp.modifiedNs);
}

INSTANTIATE_TEST_SUITE_P(Ways, BoardQuitTest, ::testing::ValuesIn(kBoardQuits),
                         [](const ::testing::TestParamInfo<BoardQuit>& info) { return info.param.name; });

} // namespace
