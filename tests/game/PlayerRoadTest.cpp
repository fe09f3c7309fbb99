// What a player builds up is never lost or faked on the road through the
// menus: the mode shown on the map never starts a played profile over, a
// player switch keeps what the first player changed, a new player starts with
// the casual difficulty's values, and every picture of a long stage can be
// reached on the map.
#include "game/Difficulty.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/UserInfo.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MapWindow.h"
#include "game/screens/UserNameWindow.h"
#include "gui/Button.h"
#include "gui/EditBox.h"
#include "gui/TextWidgets.h"
#include "gui/TutorialWindow.h"
#include "gui/UiSound.h"
#include "game/RoadSupport.h"

#include <algorithm>
#include <memory>

namespace {

class PlayerRoadTest : public RoadFixture
{
protected:
    // The first box of the map's page as drawn: the dark rim of its card is
    // the top-left-most dark drawing below the tabs; its top edge gives its
    // width.
    static bool FindFirstBox(const FramePixels& frame, int& cx, int& cy)
    {
        auto dark = [&frame](int x, int y) {
            const uint32_t c = frame.At(x, y);
            return ((c >> 16) & 0xFF) < 120 && ((c >> 8) & 0xFF) < 100 && (c & 0xFF) < 140;
        };
        int left = -1, top = -1;
        for (int y = 165; y < 430 && top < 0; ++y)
            for (int x = 170; x < 683; ++x)
                if (dark(x, y)) {
                    top = y;
                    break;
                }
        if (top < 0)
            return false;
        const int row = top + 2;
        for (int x = 170; x < 683 && left < 0; ++x)
            if (dark(x, row))
                left = x;
        int right = left;
        for (int x = left; x < 683; ++x) {
            if (dark(x, row))
                right = x;
            else if (x - right > 2)
                break;
        }
        const int width = right - left;
        if (width < 100)
            return false;
        cx = left + width / 2;
        cy = top + width / 2;
        return true;
    }
};

TEST_F(PlayerRoadTest, NamesTakeLettersMarksSpacesAndHyphensAndReturnConfirms)
{
    Start();
    SkipLogos();
    auto* menu = TopScreenAs<TMainMenu>();
    ClickWindow(menu->playButton);
    auto* nameWindow = WaitPopup<TUserNameWindow>();
    ASSERT_NE(nameWindow, nullptr);
    // "Zoë Ёж-Ли", then signs that are no part of a name.
    Type("Zo\xC3\xAB \xD0\x81\xD0\xB6-\xD0\x9B\xD0\xB8");
    Type("_");
    Type("#");
    EXPECT_EQ(nameWindow->edit->GetText(), u"Zo\u00EB \u0401\u0436-\u041B\u0438");
    Key(SDLK_RETURN);
    ASSERT_TRUE(FramesUntil(MapReady));
    ASSERT_EQ(GetSettings()->GetUserCount(), 1);
    EXPECT_EQ(GetSettings()->GetUserName(0), "Zo\xC3\xAB \xD0\x81\xD0\xB6-\xD0\x9B\xD0\xB8");

    // Spaces alone are no name: Return and OK do nothing.
    ASSERT_NO_FATAL_FAILURE(MapToMenu());
    auto* opened = new TUserNameWindow(TopScreenAs<TMainMenu>(), 0);
    GetWindowManager()->AddPopup(opened, 0.0f);
    ASSERT_EQ(WaitPopup<TUserNameWindow>(), opened);
    Type("   ");
    Key(SDLK_RETURN);
    ClickWindow(Child(opened, "ok"));
    Frames(30);
    EXPECT_EQ(WaitPopup<TUserNameWindow>(), opened);
    EXPECT_EQ(GetSettings()->GetUserCount(), 1);
}

TEST_F(PlayerRoadTest, TheMenuGreetsAndOffersAChangeOnlyWhenThereIsAPlayer)
{
    Start();
    SkipLogos();
    auto* menu = TopScreenAs<TMainMenu>();
    Frames(2);
    ASSERT_NE(menu->notYouLabel, nullptr);
    EXPECT_FALSE(menu->notYouLabel->visible);
    EXPECT_FALSE(menu->FindChild("welcome")->visible);
    // A click where the link would be opens nothing.
    ClickWindow(menu->notYouLabel);
    Frames(20);
    EXPECT_EQ(TopPopup(), nullptr);

    NewPlayer("Ann");
    ASSERT_NO_FATAL_FAILURE(MapToMenu());
    menu = TopScreenAs<TMainMenu>();
    Frames(2);
    EXPECT_TRUE(menu->notYouLabel->visible);
    EXPECT_TRUE(menu->FindChild("welcome")->visible);
    // "Welcome," stands clear of the name plate.
    const TMyWindow* welcome = menu->FindChild("welcome");
    EXPECT_LE(welcome->y + welcome->h, menu->FindChild("plate")->y);
}

TEST_F(PlayerRoadTest, TheModeShownOnTheMapNeverStartsAPlayedProfileOver)
{
    Start();
    SkipLogos();
    NewPlayer("Ann");
    TUserInfo* user = GetUserInfo();
    // A finished picture of the usual mode, seen tutorials and a volume.
    ModeProgress& usual = user->GetModeProgress(kModeUsual);
    ASSERT_FALSE(usual.results.empty());
    usual.results[0] = PictureResult{42, 100, 3};
    usual.totalScore = 100;
    usual.flagC = true;
    user->AddPair("IHelpShown", "TipMoveToPaint");
    user->mMusicLevel = 0.25f;
    GetSettings()->SaveUser();

    const struct
    {
        const char* name;
        bool freeColouring;
    } roads[] = {{"Play", false}, {"Free colouring", true}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        // "Mixed", "Menu", then the road: the mixed record was never played.
        TMapWindow* map = TopScreenAs<TMapWindow>();
        ASSERT_NE(map, nullptr);
        ClickWindow(map->mixedButton);
        EXPECT_EQ(user->mMode, kModeMixed);
        ASSERT_NO_FATAL_FAILURE(MapToMenu());
        auto* menu = TopScreenAs<TMainMenu>();
        ClickWindow(road.freeColouring ? menu->freeModeButton : menu->playButton);
        ASSERT_TRUE(FramesUntil(MapReady));
        EXPECT_EQ(GetMapWindow()->freeColouring, road.freeColouring);
        // The map says which game it opens pictures in.
        auto* title = dynamic_cast<TSimpleTextImage*>(GetMapWindow()->FindChild("title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->textKey, road.freeColouring ? "MapTitleFree" : "MapTitle");
        // ... on its banner: the title's white letters stay on the plate.
        RunFrame();
        auto* banner = GetMapWindow()->FindChild("banner");
        ASSERT_NE(banner, nullptr);
        int bannerX = 0, bannerY = 0;
        banner->GetScreenPos(bannerX, bannerY);
        int left = 1366, right = -1;
        for (int y = title->y + 8; y < title->y + title->h - 8; y += 3)
            for (int x = 0; x < 1366; x += 2) {
                const SDL_Color c = ScreenColourAt(x, y);
                if (c.r > 235 && c.g > 235 && c.b > 235) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        ASSERT_GE(right, 0) << "no title drawn";
        EXPECT_GE(left, bannerX + 8);
        EXPECT_LE(right, bannerX + banner->w - 8);

        EXPECT_EQ(usual.results[0].score, 100);
        EXPECT_EQ(usual.results[0].stars, 3);
        EXPECT_EQ(usual.totalScore, 100);
        EXPECT_TRUE(user->HasValue("IHelpShown", "TipMoveToPaint"));
        EXPECT_FLOAT_EQ(user->mMusicLevel, 0.25f);
        // And so does the saved profile.
        TUserInfo saved;
        ASSERT_TRUE(saved.Load(TMySettings::ProfilePath(1)));
        EXPECT_EQ(saved.GetModeProgress(kModeUsual).results[0].score, 100);
        EXPECT_EQ(saved.GetModeProgress(kModeUsual).totalScore, 100);
        // Back to the usual tab for the next road.
        ClickWindow(TopScreenAs<TMapWindow>()->usualButton);
    }
}

TEST_F(PlayerRoadTest, ANewPlayerStartsWithTheCasualDifficultysValues)
{
    Start();
    SkipLogos();
    // Whatever the previous player chose stays with them.
    NewPlayer("Ann");
    TUserInfo* user = GetUserInfo();
    user->ChooseDifficulty(kDifficultyExpert);
    GetSettings()->SaveUser();
    ASSERT_NO_FATAL_FAILURE(MapToMenu());
    GetSettings()->AddUser("Ben");
    auto* menu = TopScreenAs<TMainMenu>();
    ClickWindow(menu->playButton);
    ASSERT_TRUE(FramesUntil(MapReady));

    const TBaseVelmoraSettings* casual = GetDifficultyRanges()->GetPreset(kDifficultyCasual);
    ASSERT_NE(casual, nullptr);
    EXPECT_EQ(user->mDifficulty, kDifficultyCasual);
    EXPECT_TRUE(user->mDifficultySettings == *casual);
    EXPECT_GT(user->mDifficultySettings.mMaxErrors, 0);
}

TEST_F(PlayerRoadTest, SwitchingPlayersKeepsWhatTheFirstOneChanged)
{
    Start();
    SkipLogos();
    NewPlayer("Ann");
    TSettings* settings = GetSettings();
    settings->AddUser("Ben");
    ASSERT_EQ(settings->GetUserCount(), 2);
    settings->SelectUser(0);
    TUserInfo* user = GetUserInfo();
    ASSERT_FALSE(user->HasValue("IHelpShown", "TipMapClickToPlay"));
    // Changes that were not saved on their own yet.
    user->AddPair("IHelpShown", "TipMapClickToPlay");
    user->mSoundLevel = 0.3f;

    settings->SelectUser(1);
    EXPECT_FALSE(user->HasValue("IHelpShown", "TipMapClickToPlay"));
    user->AddPair("IHelpShown", "TipMoveToPaint");
    // A new player is a switch too.
    settings->AddUser("Cid");
    settings->SelectUser(0);
    EXPECT_TRUE(user->HasValue("IHelpShown", "TipMapClickToPlay"));
    EXPECT_FLOAT_EQ(user->mSoundLevel, 0.3f);
    settings->SelectUser(1);
    EXPECT_TRUE(user->HasValue("IHelpShown", "TipMoveToPaint"));
}

TEST_F(PlayerRoadTest, EveryPictureOfALongStageCanBeChosenOnTheMap)
{
    Start();
    SkipLogos();
    // The first stage grows to 2 pages and a bit.
    StageRecord* stage = GetStageList(kModeUsual).front().get();
    const int shipped = stage->LevelCount();
    ASSERT_GT(shipped, 0);
    const int wanted = 2 * TMapWindow::kBoxesPerGroup + 3;
    for (int i = shipped; i < wanted; ++i)
        stage->levels.push_back(std::make_unique<TLevelInfoMosaic>(*stage->levels[static_cast<size_t>(i % shipped)]));
    NewPlayer("Ann");

    TMapWindow* map = TopScreenAs<TMapWindow>();
    ASSERT_NE(map, nullptr);
    std::vector<int> seen;
    auto collect = [&] {
        ASSERT_TRUE(WaitMapPreviews());
        for (const auto& box : map->ShownBoxes()) {
            EXPECT_TRUE(box->rendered);
            seen.push_back(box->pictureIndex);
        }
    };
    collect();
    EXPECT_TRUE(map->prevButton->disabled);
    // The next button goes through the pages of the stage before it asks
    // for the next stage (locked here).
    for (int page = 1; page < 3; ++page) {
        ClickWindow(map->nextButton);
        EXPECT_EQ(map->currentStage, 0);
        EXPECT_EQ(map->shownGroup, page);
        EXPECT_FALSE(map->prevButton->disabled);
        collect();
    }
    ASSERT_EQ(static_cast<int>(seen.size()), wanted);
    for (int i = 0; i < wanted; ++i)
        EXPECT_EQ(seen[static_cast<size_t>(i)], i);

    // The last picture opens on the board, and the map comes back on its page.
    const TLayoutItem& last = *map->ShownBoxes().back();
    EXPECT_EQ(last.pictureIndex, wanted - 1);
    Click(last.x + last.w / 2, last.y + last.h / 2);
    ASSERT_TRUE(WaitPlaying(wanted - 1));
    EXPECT_EQ(GetBoard()->mPictureIndex, wanted - 1);
    GetWindowManager()->ShowScreen(GetMapWindow(), true, 1);
    ASSERT_TRUE(FramesUntil(MapReady));
    EXPECT_EQ(map->shownGroup, 2);
    // A tip that comes up takes the next click.
    Frames(100);
    if (FindTutorialWindow() && FindTutorialWindow()->IsHintUp()) {
        Click(683, 740);
        ASSERT_TRUE(FramesUntil([] { return !FindTutorialWindow()->IsHintUp(); }));
    }
    ClickWindow(map->prevButton);
    EXPECT_EQ(map->shownGroup, 1);
    EXPECT_EQ(map->currentStage, 0);
}

TEST_F(PlayerRoadTest, TheMapsFirstTipLetsTheClickOnAPictureThrough)
{
    Start(40);
    SkipLogos();
    NewPlayer("Ann");
    ASSERT_TRUE(WaitMapPreviews());
    ASSERT_TRUE(FramesUntil([] { return FindTutorialWindow() && FindTutorialWindow()->IsHintUp(); }));
    TMyTutorialWindow* tip = FindTutorialWindow();
    EXPECT_EQ(tip->HintName(), "TipMapClickToPlay");
    EXPECT_EQ(tip->Target(), TopScreenAs<TMapWindow>());
    Frames(30); // the tip stands still

    // One click on the first picture closes the tip and opens the picture.
    int x = 0, y = 0;
    ASSERT_TRUE(FindFirstBox(ReadFrame(), x, y));
    EXPECT_TRUE(TopScreenAs<TMapWindow>()->ShownBoxes()[0]->Contains(x, y)) << x << "," << y;
    Click(x, y);
    ASSERT_TRUE(WaitPlaying(0));
    EXPECT_TRUE(GetUserInfo()->HasValue("IHelpShown", "TipMapClickToPlay"));
}

TEST_F(PlayerRoadTest, TheNameBoxShakesAndSoundsAtItsLastLetter)
{
    std::vector<std::string> sounds;
    SetUiSoundSink([&sounds](const std::string& id) { sounds.push_back(id); });
    Start();
    SkipLogos();
    ClickWindow(TopScreenAs<TMainMenu>()->playButton);
    auto* nameWindow = WaitPopup<TUserNameWindow>();
    ASSERT_NE(nameWindow, nullptr);
    TMyEditWindow* edit = nameWindow->edit;
    Type("Abcdefghij");
    ASSERT_EQ(edit->GetText(), u"Abcdefghij");
    EXPECT_EQ(edit->ShakeOffset(), 0);
    sounds.clear();
    Type("k");
    EXPECT_EQ(edit->GetText(), u"Abcdefghij");
    EXPECT_EQ(edit->caret, 10);
    EXPECT_NE(edit->ShakeOffset(), 0);
    EXPECT_EQ(sounds, std::vector<std::string>{"wrongcolor"});
    // It settles back in place.
    Frames(30);
    EXPECT_EQ(edit->ShakeOffset(), 0);
    SetUiSoundSink(nullptr);
}

} // namespace
