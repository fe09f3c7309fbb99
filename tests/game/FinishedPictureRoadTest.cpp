// A player whose first stage is coloured opens its finished pictures again
// from the map, through the frame loop with real SDL events: each one shows
// its level-complete window with the result it was given when it was
// finished (free colouring: the picture alone), nothing is judged or counted
// again, and the window's buttons and Escape lead off the board. On a board
// in play Escape opens the game menu and closes it again. A stored score
// that no game gives (a crafted profile) is shown inside the window's border.
#include "engine/files/BufferBin.h"
#include "engine/files/Files.h"
#include "engine/files/SaveWriter.h"
#include "game/PictureFile.h"
#include "game/Rewards.h"
#include "game/RoadSupport.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/UserInfo.h"
#include "game/screens/GameMenu.h"
#include "game/screens/LevelComplete.h"
#include "gui/TextWidgets.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

class FinishedPictureRoad : public RoadFixture
{
protected:
    // Every region of the picture painted with its own colour, as the
    // board saves it (the free form for free colouring).
    static void WriteFinishedProgress(const TLevelInfoMosaic& level, bool freeColouring)
    {
        PictureDescription description;
        ASSERT_TRUE(ReadPictureDescription(level.fileName, false, description)) << level.fileName;
        const std::string folder = GetSettings()->GetCurrentUserFolder();
        std::string path = PictureProgressPath(level.fileName, folder);
        if (freeColouring)
            path = FreeProgressPath(path);
        std::filesystem::create_directories(ResolvePath("user:" + folder));
        TBufferBin buffer;
        buffer.WriteInt(0);
        for (const ColorRegion& region : description.regions) {
            // Packed R, G, B from the low byte up.
            buffer.WriteByte(1);
            buffer.WriteByte(static_cast<uint8_t>(region.paintColor));
            buffer.WriteByte(static_cast<uint8_t>(region.paintColor >> 8));
            buffer.WriteByte(static_cast<uint8_t>(region.paintColor >> 16));
        }
        ASSERT_TRUE(buffer.Save(path, false, 0)) << path;
    }

    // The first stage as a player leaves it who coloured all of it: every
    // picture finished and judged, the position on the second stage. The
    // first picture kept two stars, the others three.
    void ColourFirstStage()
    {
        TUserInfo* user = GetUserInfo();
        ModeProgress& progress = user->GetModeProgress(kModeUsual);
        const StageRecord* stage = GetStage(0, kModeUsual);
        ASSERT_NE(stage, nullptr);
        for (int i = 0; i < stage->LevelCount(); ++i) {
            WriteFinishedProgress(*stage->GetLevel(i), false);
            PictureResult* result = progress.GetResult(GetLevelIndex(0, i, kModeUsual));
            ASSERT_NE(result, nullptr);
            *result = PictureResult{40 + i, 100, i == 0 ? 2 : 3};
        }
        progress.totalScore = 100 * stage->LevelCount();
        progress.stage = 1;
        progress.picture = -1;
        progress.flagC = true;
        // Ladybug coloured freely to the end as well.
        WriteFinishedProgress(*stage->GetLevel(0), true);
        GetSettings()->StoreUser();
        DrainSaves();
    }

    static std::vector<PictureResult> Results()
    {
        return GetUserInfo()->GetModeProgress(kModeUsual).results;
    }

    // From the main menu (by "play" or by free colouring) to the first
    // stage's picture on the board.
    void OpenFirstStagePicture(TMyButton* menuButton, int picture)
    {
        ClickWindow(menuButton);
        WaitMap();
        ShowStage(0);
        OpenBox(picture);
    }

    // The level-complete window once it stands, with the board behind it.
    TLevelCompleteWindow* WaitLevelComplete()
    {
        auto* window = WaitPopup<TLevelCompleteWindow>();
        EXPECT_NE(window, nullptr) << "no level-complete window over the finished picture";
        if (window) {
            EXPECT_NE(TopScreenAs<TRoomWindow>(), nullptr);
        }
        return window;
    }
};

bool SameResults(const std::vector<PictureResult>& a, const std::vector<PictureResult>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].time != b[i].time || a[i].score != b[i].score || a[i].stars != b[i].stars)
            return false;
    return true;
}

TEST_F(FinishedPictureRoad, AFinishedPictureShowsItsWindowAndEscapeAndTheButtonsLeaveTheBoard)
{
    Start(40);
    SkipLogos();
    NewPlayer("Tess");
    ColourFirstStage();
    if (HasFatalFailure())
        return;
    MapToMenu();
    const std::vector<PictureResult> before = Results();
    const int total = GetUserInfo()->GetModeProgress().totalScore;
    const TRewardConnector counters = GetRewardConnector();
    auto nothingJudged = [&] {
        EXPECT_TRUE(SameResults(Results(), before));
        EXPECT_EQ(GetUserInfo()->GetModeProgress().totalScore, total);
        EXPECT_EQ(GetRewardConnector().levelsCompleted, counters.levelsCompleted);
        EXPECT_EQ(GetRewardConnector().picturesWithStars, counters.picturesWithStars);
        EXPECT_EQ(GetRewardConnector().threeStarPictures, counters.threeStarPictures);
        EXPECT_EQ(GetRewardConnector().noHintLevels, counters.noHintLevels);
    };

    // Ladybug: its window with the two stars and the score it was given;
    // Escape leaves for the main menu.
    OpenFirstStagePicture(TopScreenAs<TMainMenu>()->playButton, 0);
    TLevelCompleteWindow* window = WaitLevelComplete();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetBoard()->mPictureIndex, 0);
    EXPECT_TRUE(GetBoard()->mPicture.AllColorsComplete());
    EXPECT_TRUE(window->won);
    EXPECT_EQ(window->earnedStars, 2);
    EXPECT_EQ(window->earnedStarImages.size(), 2u);
    EXPECT_EQ(window->score, 100);
    EXPECT_EQ(window->time, 40);
    nothingJudged();
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil(MenuReady)) << "Escape did not leave the finished picture";
    nothingJudged();

    // Again, on to the next picture (finished too), and off by the window's
    // menu button.
    OpenFirstStagePicture(TopScreenAs<TMainMenu>()->playButton, 0);
    window = WaitLevelComplete();
    ASSERT_NE(window, nullptr);
    ClickWindow(window->nextLevelButton);
    window = WaitLevelComplete();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetBoard()->mPictureIndex, 1);
    EXPECT_EQ(window->earnedStars, 3);
    ClickWindow(window->mainMenuButton);
    ASSERT_TRUE(FramesUntil(MenuReady)) << "the window's menu button did not leave the finished picture";
    nothingJudged();

    // Free colouring: the finished picture alone in its window; Escape leaves.
    OpenFirstStagePicture(TopScreenAs<TMainMenu>()->freeModeButton, 0);
    window = WaitLevelComplete();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(GetBoard()->mFreeMode);
    EXPECT_TRUE(window->earnedStarImages.empty());
    EXPECT_TRUE(window->starShapes.empty());
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil(MenuReady)) << "Escape did not leave the finished free picture";
    nothingJudged();

    // A picture in play: Escape opens the game menu and closes it again;
    // the menu button opens it too.
    ClickWindow(TopScreenAs<TMainMenu>()->playButton);
    WaitMap();
    ShowStage(1);
    OpenBox(0);
    ASSERT_TRUE(WaitPlaying(0));
    Key(SDLK_ESCAPE);
    auto* gameMenu = WaitPopup<TGameMenuWindow>();
    ASSERT_NE(gameMenu, nullptr) << "Escape on the board opened no game menu";
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(WaitPlaying(0)) << "Escape did not close the game menu";
    ClickWindow(GetBoard()->mMenuBtn);
    gameMenu = WaitPopup<TGameMenuWindow>();
    ASSERT_NE(gameMenu, nullptr);
    ClickWindow(Child(gameMenu, "gamemenu_selectlevel"));
    WaitMap();
    nothingJudged();
}

// ---- The stored score in the window -------------------------------------------------------------

// A frame as read back from the game's window (0xAARRGGBB).
struct ScoreWindowFrame
{
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;

    uint32_t At(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// The level-complete window's border is a dark ring around a light inside.
bool IsRingDark(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 330;
}

// From the window's outermost pixel along a line towards `to`: past its
// shadow and over the dark ring, to the first pixel inside the border.
template <class At> int InnerEdge(int from, int to, const At& at)
{
    const int step = from < to ? 1 : -1;
    int p = from;
    while (p != to && !IsRingDark(at(p)))
        p += step;
    while (p != to && IsRingDark(at(p)))
        p += step;
    return p;
}

// Where the pixels of one shot differ from another's.
std::vector<bool> PixelsDiffering(const ScoreWindowFrame& a, const ScoreWindowFrame& b)
{
    std::vector<bool> differ(a.pixels.size(), false);
    for (size_t i = 0; i < a.pixels.size(); ++i)
        differ[i] = a.pixels[i] != b.pixels[i];
    return differ;
}

// The pixels of the drawn text that lie on or beyond the window's drawn
// border, counted, with the first few described. The text's pixels are where
// the frame with it differs from the one without it, the window's where the
// frame with the window differs from the one without it; along a row (and a
// column) through a text pixel the border is the dark ring first met going
// in from the window's outermost pixel.
std::string TextOutsideBorder(const ScoreWindowFrame& withText, const ScoreWindowFrame& withoutText,
                              const ScoreWindowFrame& withoutWindow)
{
    const std::vector<bool> text = PixelsDiffering(withText, withoutText);
    const std::vector<bool> window = PixelsDiffering(withoutText, withoutWindow);
    const int w = withText.width;
    const int h = withText.height;
    const auto isWindow = [&](int x, int y) { return window[static_cast<size_t>(y) * w + x]; };
    int pixels = 0;
    int outside = 0;
    std::ostringstream out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!text[static_cast<size_t>(y) * w + x])
                continue;
            ++pixels;
            int left = 0, right = w - 1, top = 0, bottom = h - 1;
            while (left < w && !isWindow(left, y))
                ++left;
            while (right >= 0 && !isWindow(right, y))
                --right;
            while (top < h && !isWindow(x, top))
                ++top;
            while (bottom >= 0 && !isWindow(x, bottom))
                --bottom;
            if (left > right || top > bottom) {
                if (outside++ < 4)
                    out << " (" << x << "," << y << ") beside the window;";
                continue;
            }
            const auto alongRow = [&](int at) { return withoutText.At(at, y); };
            const auto alongColumn = [&](int at) { return withoutText.At(x, at); };
            const int innerLeft = InnerEdge(left, right, alongRow);
            const int innerRight = InnerEdge(right, left, alongRow);
            const int innerTop = InnerEdge(top, bottom, alongColumn);
            const int innerBottom = InnerEdge(bottom, top, alongColumn);
            if (x >= innerLeft && x <= innerRight && y >= innerTop && y <= innerBottom)
                continue;
            if (outside++ < 4)
                out << " (" << x << "," << y << ") inside x " << innerLeft << ".." << innerRight << " y " << innerTop
                    << ".." << innerBottom << ";";
        }
    }
    if (pixels == 0)
        return "no text drawn";
    if (outside == 0)
        return std::string();
    return std::to_string(outside) + " of " + std::to_string(pixels) + " text pixels on or past the border:" +
           out.str();
}

// The stored scores of the first three pictures: one a game gives, and the
// two ends of what a profile can hold.
struct StoredScoreCase
{
    const char* name;
    int score;
};

const StoredScoreCase kStoredScores[] = {
    {"a score the game gives", 2400},
    {"the lowest a profile holds", INT_MIN},
    {"the highest a profile holds", INT_MAX},
};

struct ScoreWindowSize
{
    int width;
    int height;
};

// A player whose first stage is coloured has a profile crafted to hold the
// table's scores for its first three pictures, behind a valid check value.
// At each window size, each of those pictures opened again from the map
// shows its window, and the score text is drawn inside the window's border.
TEST_F(FinishedPictureRoad, AStoredScoreIsShownInsideTheWindowsBorder)
{
    Start(40);
    SkipLogos();
    NewPlayer("Tess");
    ColourFirstStage();
    if (HasFatalFailure())
        return;
    // Each score first as a marker the game would write, found in the
    // profile's bytes and replaced there.
    const int32_t kMarker = 0x5C0E0000;
    ModeProgress& progress = GetUserInfo()->GetModeProgress(kModeUsual);
    for (int i = 0; i < 3; ++i)
        progress.GetResult(GetLevelIndex(0, i, kModeUsual))->score = kMarker + i;
    GetSettings()->StoreUser();
    DrainSaves();
    auto* settings = dynamic_cast<TMySettings*>(GetSettings());
    ASSERT_NE(settings, nullptr);
    ASSERT_GE(settings->mCurrentUser, 0);
    const std::string profile =
        ResolvePath(TMySettings::ProfilePath(settings->mUsers[static_cast<size_t>(settings->mCurrentUser)].id));
    Stop();
    {
        // The file: the data's check value (little-endian), then the data.
        std::vector<uint8_t> file = ReadFileBytes(profile);
        ASSERT_GT(file.size(), 4u);
        const auto checkOf = [](const std::vector<uint8_t>& bytes) {
            TBufferBin data;
            for (size_t i = 4; i < bytes.size(); ++i)
                data.WriteByte(bytes[i]);
            return data.Crc(kSaveCrcSeed);
        };
        uint32_t check = 0;
        std::memcpy(&check, file.data(), 4);
        ASSERT_EQ(check, checkOf(file)) << "the profile as the game wrote it";
        for (int i = 0; i < 3; ++i) {
            const int32_t marker = kMarker + i;
            uint8_t find[4];
            std::memcpy(find, &marker, 4);
            const auto at = std::search(file.begin() + 4, file.end(), find, find + 4);
            ASSERT_NE(at, file.end());
            ASSERT_EQ(std::search(at + 1, file.end(), find, find + 4), file.end()) << "the marker is not unique";
            const int32_t score = kStoredScores[i].score;
            std::memcpy(&*at, &score, 4);
        }
        check = checkOf(file);
        std::memcpy(file.data(), &check, 4);
        ASSERT_TRUE(WriteFileBytes(profile, file));
    }

    for (const ScoreWindowSize size : {ScoreWindowSize{1366, 768}, ScoreWindowSize{1024, 600}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Start(40);
        SkipLogos();
        GetSettings()->SetDisplayMode(false, true);
        Frames(3);
        SDL_SetWindowSize(Globals().mWindow, size.width, size.height);
        Frames(3);
        int outW = 0, outH = 0;
        ASSERT_EQ(SDL_GetRendererOutputSize(GetSDLRenderer(), &outW, &outH), 0);
        ASSERT_EQ(outW, size.width);
        ASSERT_EQ(outH, size.height);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(kStoredScores[i].name);
            ASSERT_TRUE(FramesUntil(MenuReady));
            OpenFirstStagePicture(TopScreenAs<TMainMenu>()->playButton, i);
            TLevelCompleteWindow* window = WaitLevelComplete();
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->score, kStoredScores[i].score) << "the stored score reached the window";
            ASSERT_NE(window->scoreLabel, nullptr);
            // The stars revealed and their sparkles gone, the pointer away
            // from the buttons: a still frame.
            MoveTo(683, 20);
            ASSERT_TRUE(FramesUntil([&] {
                return window->state == TLevelCompleteWindow::kRevealDone && window->effects.Entries().empty();
            }));
            Frames(2);
            const auto shoot = [] {
                const FramePixels frame = ReadFrame();
                return ScoreWindowFrame{frame.pixels, frame.width, frame.height};
            };
            const ScoreWindowFrame withText = shoot();
            Frames(1);
            ASSERT_EQ(shoot().pixels, withText.pixels) << "the frame is not still";
            window->scoreLabel->visible = false;
            Frames(1);
            const ScoreWindowFrame withoutText = shoot();
            window->visible = false;
            Frames(1);
            const ScoreWindowFrame withoutWindow = shoot();
            window->visible = true;
            window->scoreLabel->visible = true;
            Frames(1);
            EXPECT_EQ(TextOutsideBorder(withText, withoutText, withoutWindow), std::string());
            Key(SDLK_ESCAPE);
        }
        ASSERT_TRUE(FramesUntil(MenuReady));
        Stop();
    }
}

} // namespace
