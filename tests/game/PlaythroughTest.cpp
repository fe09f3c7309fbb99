// The whole game as a new player meets it, through the frame loop with real
// SDL events and the shipped assets: a name, the whole first stage painted
// region by region from the palette, a result for every picture in the
// profile, the second stage open on the map, a picture coloured freely beside
// its finished normal game, a volume changed in the options, quit; then a
// second start that finds all of it again. Both start-ups log their loading
// steps in the same order.
#include "engine/files/Files.h"
#include "engine/files/SaveWriter.h"
#include "game/RoadSupport.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/UserInfo.h"
#include "game/screens/GameMenu.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/MapWindow.h"
#include "game/screens/OptionsWindow.h"
#include "game/screens/UserNameWindow.h"
#include "gui/Button.h"
#include "gui/EditBox.h"
#include "gui/MessageBox.h"
#include "gui/MyImage.h"
#include "gui/Slider.h"
#include "gui/TextWidgets.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFirstStagePictures = 8;

struct SavedResult
{
    int score = 0;
    int stars = 0;
    bool operator==(const SavedResult& o) const { return score == o.score && stars == o.stars; }
};

class PlaythroughTest : public RoadFixture
{
protected:
    std::string LogText() const { return ReadTextFile(mHome.UserFolder() + "/log.txt"); }

    // The start-up lines of the log that report a finished step, from
    // "int start" to the first screen.
    static std::vector<std::string> StartupSteps(const std::string& log)
    {
        std::vector<std::string> steps;
        std::istringstream in(log);
        std::string line;
        bool started = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == "int start")
                started = true;
            if (!started)
                continue;
            const bool firstScreen =
                line.rfind("run ", 0) == 0 && line.size() > 11 && line.compare(line.size() - 7, 7, " window") == 0;
            const bool step =
                line == "int start" || (line.size() > 9 && line.compare(line.size() - 9, 9, " complete") == 0);
            if (step || firstScreen)
                steps.push_back(line);
            if (firstScreen)
                break;
        }
        return steps;
    }

    void ExpectStartupOrder()
    {
        std::vector<std::string> expected = StartupProgressLines();
        expected.push_back("run logos window");
        EXPECT_EQ(StartupSteps(LogText()), expected) << LogText();
    }

    static std::string ProfileFile()
    {
        auto* settings = static_cast<TMySettings*>(GetSettings());
        return TMySettings::ProfilePath(settings->mUsers.at(static_cast<size_t>(settings->GetCurrentUserIndex())).id);
    }

    // Score and stars of every first-stage picture, from the profile in
    // memory or as saved.
    static std::vector<SavedResult> FirstStageResults(TUserInfo& user)
    {
        std::vector<SavedResult> results;
        for (int i = 0; i < kFirstStagePictures; ++i) {
            const PictureResult* r = user.GetModeProgress(kModeUsual).GetResult(GetLevelIndex(0, i, kModeUsual));
            results.push_back(r ? SavedResult{r->score, r->stars} : SavedResult{-1, -1});
        }
        return results;
    }
    static std::vector<SavedResult> SavedFirstStageResults()
    {
        TUserInfo saved;
        EXPECT_TRUE(saved.Load(ProfileFile()));
        return FirstStageResults(saved);
    }

    // Selects a colour by clicking its palette swatch, turning the pages with
    // the board's arrows first when it is on another page.
    void SelectColour(int number)
    {
        TBoardMahjong* board = GetBoard();
        TColorsTableGrid& palette = board->mPalette;
        if (palette.SelectedIndex() == number)
            return;
        ASSERT_GE(number, 0);
        ASSERT_LT(number, static_cast<int>(palette.items.size()));
        const int page = number / (palette.columns * palette.rowsPerPage);
        for (int turns = 0; turns < 8 && palette.currentPage != page; ++turns)
            ClickWindow(palette.currentPage < page ? board->mColorDownBtn : board->mColorUpBtn);
        ASSERT_EQ(palette.currentPage, page);
        FramesUntil([&] { return !palette.glide.running || palette.glide.done; }, 60);
        const TColorsTableItem& item = palette.items[static_cast<size_t>(number)];
        Tap(static_cast<int>(item.x + item.offsetX + item.width / 2.0f),
            static_cast<int>(item.y + item.offsetY + item.height / 2.0f));
        ASSERT_EQ(palette.SelectedIndex(), number) << "the swatch of colour " << number << " took no click";
        EXPECT_EQ(board->mPicture.Model().selectedColor, number);
    }

    // Clicks the middle of the region's number as the board shows it; that
    // point lies inside the region.
    void ClickRegion(const ColorRegion& region)
    {
        TColorByNumber& picture = GetBoard()->mPicture;
        const PictureRect number = picture.GetNumberRect(region);
        const int x = number.x + number.w / 2;
        const int y = number.y + number.h / 2;
        ASSERT_TRUE(picture.View().rect.Contains(x, y)) << x << "," << y;
        WindowMouseEvent probe;
        probe.x = probe.designX = x;
        probe.y = probe.designY = y;
        ASSERT_EQ(picture.RegionAt(probe), &region) << "the number at " << x << "," << y << " is off its region";
        // "Click to continue": a tip that is up takes a click of its own,
        // and that click leaves the region under it as it was.
        for (int tips = 0; tips < 4 && DismissHint(x, y); ++tips)
            EXPECT_FALSE(region.painted) << "the click closing a tip painted the region";
        Tap(x, y);
    }

    // Paints every region with its own colour, colour by colour.
    void PaintPicture()
    {
        TBoardMahjong* board = GetBoard();
        std::vector<ColorRegion*> order;
        for (ColorRegion& region : board->mPicture.Model().regions)
            order.push_back(&region);
        ASSERT_FALSE(order.empty());
        std::stable_sort(order.begin(), order.end(),
                         [](const ColorRegion* a, const ColorRegion* b) { return a->number < b->number; });
        for (ColorRegion* region : order) {
            ASSERT_EQ(board->mState, TBoardMahjong::kStatePlaying) << "the picture ended early";
            // Regions that start painted (no paint colour of their own) take no click.
            if (region->painted)
                continue;
            SelectColour(region->number);
            ClickRegion(*region);
            EXPECT_TRUE(region->painted);
        }
        EXPECT_EQ(board->mPicture.Model().mistakes, 0);
    }

    // Time runs in steps of 40 ms: the animations between the player's
    // actions take half as many frames.
    void StartFast()
    {
        Start();
        SetFixedFrameStep(40);
    }

    const std::u16string mName = u"Nika";
};

TEST_F(PlaythroughTest, NewPlayerFinishesTheFirstStageColoursFreelyAndFindsItAllAfterARestart)
{
    StartFast();
    ExpectStartupOrder();
    SkipLogos();

    // A new player gives a name.
    ClickWindow(TopScreenAs<TMainMenu>()->playButton);
    auto* nameWindow = WaitPopup<TUserNameWindow>();
    ASSERT_NE(nameWindow, nullptr);
    Type("Nika");
    ASSERT_EQ(nameWindow->edit->GetText(), mName);
    ClickWindow(Child(nameWindow, "ok"));
    WaitMap();
    ASSERT_EQ(GetSettings()->GetUserCount(), 1);
    TMapWindow* map = TopScreenAs<TMapWindow>();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->IsStageLockPassed());
    ASSERT_EQ(GetStage(0, kModeUsual)->LevelCount(), kFirstStagePictures);
    ASSERT_GE(map->StageCount(), 2);

    // The whole first stage, picture by picture: each one ends in the
    // level-complete window, and its result is in the profile at once.
    OpenBox(0);
    TBoardMahjong* board = GetBoard();
    std::string firstProgress;
    size_t firstRegions = 0;
    std::vector<SavedResult> results;
    for (int picture = 0; picture < kFirstStagePictures; ++picture) {
        ASSERT_TRUE(WaitPlaying(picture)) << "picture " << picture;
        EXPECT_EQ(board->mStage, 0);
        EXPECT_FALSE(board->mFreeMode);
        if (picture == 0) {
            firstProgress = board->mPicture.GetProgressPath();
            firstRegions = board->mPicture.Model().regions.size();
        }
        PaintPicture();
        if (HasFatalFailure())
            return;
        auto* complete = WaitPopup<TLevelCompleteWindow>();
        ASSERT_NE(complete, nullptr) << "picture " << picture;
        EXPECT_TRUE(complete->won);
        EXPECT_EQ(complete->earnedStars, board->mResult.stars);
        EXPECT_EQ(complete->score, board->mResult.score);
        EXPECT_GT(board->mResult.stars, 0);
        EXPECT_GT(board->mResult.score, 0);
        results.push_back({board->mResult.score, board->mResult.stars});
        const std::vector<SavedResult> saved = SavedFirstStageResults();
        EXPECT_EQ(saved[static_cast<size_t>(picture)], results.back()) << "picture " << picture;
        if (picture + 1 < kFirstStagePictures) {
            EXPECT_EQ(saved[static_cast<size_t>(picture) + 1], (SavedResult{0, 0}));
        }
        ClickWindow(complete->nextLevelButton);
    }
    EXPECT_EQ(FirstStageResults(*GetUserInfo()), results);
    EXPECT_EQ(SavedFirstStageResults(), results);

    // After the last picture the map opens on the second stage, unlocked;
    // the first stage shows every picture done.
    WaitMap();
    map = TopScreenAs<TMapWindow>();
    EXPECT_TRUE(map->IsStageLockPassed());
    EXPECT_EQ(map->currentStage, 1);
    ShowStage(0);
    ASSERT_EQ(map->ShownBoxes().size(), static_cast<size_t>(kFirstStagePictures));
    for (const auto& box : map->ShownBoxes())
        EXPECT_TRUE(box->complete) << box->file;
    ShowStage(1);
    EXPECT_EQ(map->ShownBoxes().size(), static_cast<size_t>(GetStage(1, kModeUsual)->LevelCount()));
    MapToMenu();

    // Free colouring of the first picture: it starts blank beside its
    // finished normal game and keeps its own progress file.
    // Plain paths, still good once the program is down.
    ASSERT_FALSE(firstProgress.empty());
    const std::string normalFile = ResolvePath(firstProgress);
    const std::string freeFile = ResolvePath(FreeProgressPath(firstProgress));
    ASSERT_NE(freeFile, normalFile);
    // The finished picture keeps its normal progress, every region painted.
    DrainSaves(); // saves are written on the save writer's thread
    ASSERT_TRUE(std::filesystem::exists(normalFile));
    const std::string normalBytes = ReadTextFile(normalFile);
    ASSERT_EQ(normalBytes.size(), 4 + 4 * firstRegions);
    EXPECT_FALSE(std::filesystem::exists(freeFile));

    ClickWindow(TopScreenAs<TMainMenu>()->freeModeButton);
    WaitMap();
    ShowStage(0);
    OpenBox(0);
    ASSERT_TRUE(WaitPlaying(0));
    board = GetBoard();
    ASSERT_TRUE(board->mFreeMode);
    ASSERT_TRUE(board->mPicture.Model().freeMode);
    for (const ColorRegion& region : board->mPicture.Model().regions)
        EXPECT_FALSE(region.painted);
    // A colour from the free picker, then one region.
    ClickWindow(board->mFreeColorPicker);
    const ColorRGBA chosen = board->mFreeColor;
    ColorRegion& freeRegion = board->mPicture.Model().regions.back();
    ClickRegion(freeRegion);
    EXPECT_TRUE(freeRegion.painted);
    EXPECT_FALSE(freeRegion.appliedColor.Differs(chosen));
    DrainSaves();
    EXPECT_TRUE(std::filesystem::exists(freeFile));
    EXPECT_EQ(ReadTextFile(normalFile), normalBytes);
    const std::string freeBytes = ReadTextFile(freeFile);
    BoardToMap();
    MapToMenu();
    EXPECT_EQ(FirstStageResults(*GetUserInfo()), results);

    // The options: a quieter sound, kept with "ok".
    ClickWindow(TopScreenAs<TMainMenu>()->optionsButton);
    auto* options = WaitPopup<TOptionsWindow>();
    ASSERT_NE(options, nullptr);
    TBaseSlider* sound = options->Slider(TOptionsWindow::kSoundSlider);
    ASSERT_NE(sound, nullptr);
    int sx = 0, sy = 0;
    sound->GetScreenPos(sx, sy);
    Click(sx + sound->margin + (sound->w - 2 * sound->margin) / 4, sy + sound->h / 2);
    const float soundLevel = GetUserInfo()->mSoundLevel;
    EXPECT_NEAR(soundLevel, 0.25f, 0.03f);
    EXPECT_NEAR(TSoundManager::Instance()->SoundVolume(), soundLevel, 1e-6f);
    ClickWindow(Child(options, "ok"));
    ASSERT_TRUE(FramesUntil(MenuReady));

    // Quit through the question.
    ClickWindow(TopScreenAs<TMainMenu>()->exitButton);
    auto* quit = WaitPopup<TMessageBoxOkCancelWindow>();
    ASSERT_NE(quit, nullptr);
    ClickWindow(Child(quit, "ok"));
    ASSERT_TRUE(FramesUntil([] { return Globals().mQuit; }, 200));
    Stop();
    EXPECT_EQ(ReadTextFile(freeFile), freeBytes);
    EXPECT_EQ(ReadTextFile(normalFile), normalBytes);

    // Second start: the same player with the same results, volume and
    // progress, the second stage still open.
    StartFast();
    ExpectStartupOrder();
    SkipLogos();
    Frames(2);
    auto* menu = TopScreenAs<TMainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->nameLabel->text, mName);
    ASSERT_EQ(GetSettings()->GetUserCount(), 1);
    EXPECT_EQ(GetSettings()->GetUserName(0), "Nika");
    EXPECT_EQ(FirstStageResults(*GetUserInfo()), results);
    EXPECT_FLOAT_EQ(GetUserInfo()->mSoundLevel, soundLevel);
    EXPECT_NEAR(TSoundManager::Instance()->SoundVolume(), soundLevel, 1e-6f);

    ClickWindow(menu->playButton);
    WaitMap();
    map = TopScreenAs<TMapWindow>();
    EXPECT_FALSE(map->freeColouring);
    EXPECT_TRUE(map->IsStageLockPassed());
    ShowStage(1);
    ShowStage(0);
    for (const auto& box : map->ShownBoxes())
        EXPECT_TRUE(box->complete) << box->file;
    MapToMenu();

    // The freely coloured region is as it was left.
    ClickWindow(TopScreenAs<TMainMenu>()->freeModeButton);
    WaitMap();
    ShowStage(0);
    OpenBox(0);
    ASSERT_TRUE(WaitPlaying(0));
    board = GetBoard();
    ASSERT_TRUE(board->mFreeMode);
    const auto& regions = board->mPicture.Model().regions;
    for (size_t i = 0; i < regions.size(); ++i) {
        EXPECT_EQ(regions[i].painted, i + 1 == regions.size()) << "region " << i;
    }
    EXPECT_FALSE(regions.back().appliedColor.Differs(chosen));
}

} // namespace
