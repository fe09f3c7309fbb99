// The logos, the game menu and the more-games screen, driven by real events
// through the frame loop.
#include "game/Board.h"
#include "game/PalettePanel.h"
#include "game/Stages.h"
#include "game/Tilesets.h"
#include "game/screens/GameMenu.h"
#include "game/screens/LogosWindow.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MoreGames.h"
#include "gui/Button.h"
#include "gui/MessageBox.h"
#include "game/RoadSupport.h"
#include "support/FakeOpener.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

class RecordingFlyListener : public TFlyWindowListener
{
public:
    void OnFlyWindowClosed(TFlyWindow*, int id, int result) override { closed.push_back({id, result}); }
    std::vector<std::pair<int, int>> closed;
};

class MenusTest : public RoadFixture
{
};

TEST_F(MenusTest, APressSkipsTheFadingInLogoButNotTheFadingOutOne)
{
    Start();
    auto* logos = TopScreenAs<TLogosWindow>();
    ASSERT_NE(logos, nullptr) << "the shipped logo opens the game";
    ASSERT_TRUE(FramesUntil([&] { return logos->state == TLogosWindow::kFadingIn; }));
    Frames(5);
    Click(683, 384);
    EXPECT_EQ(logos->state, TLogosWindow::kFadingOut);
    const float alphaAfterPress = logos->image.alpha;
    Click(683, 384); // ignored: the fade goes on from where it is
    EXPECT_EQ(logos->state, TLogosWindow::kFadingOut);
    EXPECT_LE(logos->image.alpha, alphaAfterPress);
    // The last logo leads to the main menu at once: 0.5 s of fading, no pause.
    int frames = 0;
    ASSERT_TRUE(FramesUntil([&] { ++frames; return logos->index == TLogosWindow::kEnded; }, 200));
    EXPECT_LE(frames, 0.5f / kStep + 2);
    ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TMainMenu>() != nullptr; }));
}

TEST_F(MenusTest, FreeColouringsGameMenuOffersNoDifficulty)
{
    Start();
    ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TMainMenu>() != nullptr; }, 2000));
    GetBoard()->mPicture.SetFreeMode(true);
    RecordingFlyListener listener;
    auto* menu = new TGameMenuWindow(&listener);
    GetWindowManager()->AddPopup(menu, 0.0f);
    ASSERT_EQ(WaitPopup<TGameMenuWindow>(), menu);
    ASSERT_EQ(menu->menuButtons.size(), 6u);
    TMyWindow* difficulty = menu->FindChild("gamemenu_changedifficulty");
    ASSERT_NE(difficulty, nullptr);
    EXPECT_FALSE(difficulty->visible);
    for (const TMyButton* button : menu->menuButtons)
        EXPECT_NE(button, difficulty);
    // The rest still make one column inside the box.
    EXPECT_LE(menu->menuButtons.back()->y + menu->menuButtons.back()->h, menu->boxY + menu->boxH);
}

TEST_F(MenusTest, GameMenuQuitAsksFirstAndBrowsesTileStyles)
{
    Start();
    ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TMainMenu>() != nullptr; }, 2000));
    RecordingFlyListener listener;
    auto* menu = new TGameMenuWindow(&listener);
    GetWindowManager()->AddPopup(menu, 0.0f);
    ASSERT_EQ(WaitPopup<TGameMenuWindow>(), menu);

    // The menu buttons stand in one centred column inside the box.
    ASSERT_EQ(menu->menuButtons.size(), 7u);
    for (size_t i = 1; i < menu->menuButtons.size(); ++i) {
        EXPECT_EQ(menu->menuButtons[i]->x, menu->menuButtons[0]->x);
        EXPECT_GT(menu->menuButtons[i]->y, menu->menuButtons[i - 1]->y + menu->menuButtons[i - 1]->h - 1);
    }
    EXPECT_LE(menu->menuButtons.back()->y + menu->menuButtons.back()->h, menu->boxY + menu->boxH);

    // Tile styles: the shipped rule names two; "prev" starts disabled.
    const TilesetRule* rule = FindTilesetRule(GetBoard()->mGameType);
    ASSERT_NE(rule, nullptr);
    ASSERT_TRUE(menu->ShowsPreview());
    EXPECT_TRUE(menu->prevButton->disabled);
    EXPECT_FALSE(menu->nextButton->disabled);
    for (size_t i = 1; i < rule->tilesets.size(); ++i)
        ClickWindow(menu->nextButton);
    EXPECT_EQ(menu->browseIndex, static_cast<int>(rule->tilesets.size()) - 1);
    EXPECT_TRUE(menu->nextButton->disabled);
    EXPECT_FALSE(menu->prevButton->disabled);
    // The style shown is the style in use: the palette's swatches take its
    // images at once, the next levels keep it, and each style's preview is
    // its own picture.
    ASSERT_NE(GetCurrentTileset(), nullptr);
    EXPECT_EQ(GetCurrentTileset()->name, rule->tilesets.back());
    EXPECT_EQ(GetBoard()->TilesetForLevel(), rule->tilesets.back());
    {
        TColorsTableItem item;
        EXPECT_EQ(item.swatch.imageName, "textures/tilesets/pastel/color");
        EXPECT_TRUE(item.hasUnder);
        ClickWindow(menu->prevButton);
        EXPECT_EQ(GetCurrentTileset()->name, rule->tilesets.front());
        item.FollowTileStyle();
        EXPECT_EQ(item.swatch.imageName, "textures/tilesets/color");
        EXPECT_FALSE(item.hasUnder);
        ClickWindow(menu->nextButton);
    }
    std::vector<std::string> previews;
    for (const std::string& name : rule->tilesets) {
        ASSERT_NE(FindTileset(name), nullptr);
        previews.push_back(FindTileset(name)->preview.imageName);
    }
    EXPECT_EQ(previews, (std::vector<std::string>{"textures/tilesets/preview_classic",
                                                  "textures/tilesets/preview_pastel"}));
    // A menu opened again starts at the style in use.
    {
        TGameMenuWindow again(&listener);
        EXPECT_EQ(again.browseIndex, menu->browseIndex);
        EXPECT_TRUE(again.nextButton->disabled);
    }

    // Quit: the menu hides behind the question; "no" brings it back.
    ClickWindow(menu->FindChild("gamemenu_quit"));
    auto* ask = WaitPopup<TFlyWindow>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->id, TGameMenuWindow::kQuitConfirmId);
    EXPECT_FALSE(menu->visible);
    ClickWindow(ask->FindChild("cancel"));
    ASSERT_TRUE(FramesUntil([&] { return menu->visible && TopPopup() == menu; }));
    EXPECT_TRUE(listener.closed.empty());

    // "yes" closes the game menu with the quit result.
    ClickWindow(menu->FindChild("gamemenu_quit"));
    ask = WaitPopup<TFlyWindow>();
    ASSERT_NE(ask, nullptr);
    ClickWindow(ask->FindChild("ok"));
    ASSERT_TRUE(FramesUntil([&] { return !listener.closed.empty(); }));
    EXPECT_EQ(listener.closed.back(), std::make_pair(TGameMenuWindow::kWindowId, 3));
}

// "More" opens the project's pages with the desktop's opener, and the
// player is told when no browser took the page: the opener is missing, or
// it ends with a failure (nothing to open a web page with). An opener that
// ends well leaves the screen as it was.
TEST_F(MenusTest, MorePagesAreOpenedOrTheBoxSaysNoBrowserAnswered)
{
    const struct
    {
        const char* label;
        const char* button;
        const char* opener; // null: none in PATH
        bool told;
    } cases[] = {
        {"ProjectWithoutAnOpener", "wgp", nullptr, true},
        {"FeedbackWithoutAnOpener", "wgc", nullptr, true},
        {"ProjectNoMethodAvailable", "wgp", "exit 3", true},
        {"FeedbackActionFailed", "wgc", "exit 4", true},
        {"ProjectOpened", "wgp", "printf '%s' \"$1\" > \"$RZ_OPENED.part\"; mv \"$RZ_OPENED.part\" \"$RZ_OPENED\"",
         false},
        {"FeedbackOpened", "wgc", "printf '%s' \"$1\" > \"$RZ_OPENED.part\"; mv \"$RZ_OPENED.part\" \"$RZ_OPENED\"",
         false},
    };
    Start();
    SkipLogos();
    ASSERT_TRUE(FramesUntil(MenuReady));
    ClickWindow(TopScreenAs<TMainMenu>()->moreGamesButton);
    ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TMoreGamesWindow>() != nullptr; }));
    auto* more = TopScreenAs<TMoreGamesWindow>();
    const std::string opened = mHome.Path() + "/opened";
    setenv("RZ_OPENED", opened.c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::remove(opened.c_str());
        FakeOpener opener(c.opener);
        ClickWindow(Child(more, c.button));
        // The opener runs in real time beside the frames; the patience only
        // stops a hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (more->WaitingOpeners() > 0 && std::chrono::steady_clock::now() < until) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(more->WaitingOpeners(), 0u);
        Frames(2);
        auto* box = dynamic_cast<TMessageBoxOkWindow*>(TopPopup());
        ASSERT_EQ(box != nullptr, c.told);
        if (!c.told) {
            const std::string link = c.button == std::string("wgp") ? more->firstLink : more->secondLink;
            EXPECT_EQ(ReadTextFile(opened), link);
            continue;
        }
        EXPECT_EQ(box->CaptionWidget()->textKey, "MoreGamesTitle");
        EXPECT_EQ(box->MessageWidget()->textKey, "MoreGamesNoBrowser");
        ASSERT_TRUE(FramesUntil([box] { return box->IsStaying(); }));
        ClickWindow(Child(box, "ok"));
        ASSERT_TRUE(FramesUntil([] { return TopPopup() == nullptr; }));
    }
    unsetenv("RZ_OPENED");
}

} // namespace
