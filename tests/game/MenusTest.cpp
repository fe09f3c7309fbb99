// The logos, the game menu and the more-games screen, driven by real events
// through the frame loop.
#include "engine/files/Platform.h"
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
#include "support/LogLines.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
protected:
    // From the start to the more-games screen.
    TMoreGamesWindow* OpenMore()
    {
        Start();
        SkipLogos();
        if (!FramesUntil(MenuReady))
            return nullptr;
        ClickWindow(TopScreenAs<TMainMenu>()->moreGamesButton);
        FramesUntil([] { return TopScreenAs<TMoreGamesWindow>() != nullptr; });
        return TopScreenAs<TMoreGamesWindow>();
    }

    // Frames while the condition holds and openers run in real time beside
    // them; the minute only stops a hang.
    void FramesWhile(const std::function<bool()>& condition)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (condition() && std::chrono::steady_clock::now() < until) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // A press where the window is drawn, through the frames (no tip is up on
    // these screens).
    void PressWhereDrawn(const TMyWindow* window)
    {
        ASSERT_NE(window, nullptr);
        int sx = 0, sy = 0;
        window->GetScreenPos(sx, sy);
        Click(sx + window->w / 2, sy + window->h / 2);
    }

    // From the more-games screen back to the main menu and to a new
    // more-games screen.
    TMoreGamesWindow* BackAndMoreAgain(TMoreGamesWindow* more)
    {
        PressWhereDrawn(Child(more, "back"));
        if (!FramesUntil(MenuReady))
            return nullptr;
        PressWhereDrawn(TopScreenAs<TMainMenu>()->moreGamesButton);
        FramesUntil([more] {
            auto* now = TopScreenAs<TMoreGamesWindow>();
            return now != nullptr && now != more;
        });
        return TopScreenAs<TMoreGamesWindow>();
    }

    // The boxes up that say no browser answered.
    static int NoBrowserBoxes()
    {
        int boxes = 0;
        for (TMyWindow* popup : GetWindowManager()->Popups()) {
            auto* box = dynamic_cast<TMessageBoxOkWindow*>(popup);
            boxes += box && box->MessageWidget()->textKey == "MoreGamesNoBrowser";
        }
        return boxes;
    }

    // The pixels inside a window that differ between two frames.
    static int ChangedPixels(const FramePixels& before, const FramePixels& after, const TMyWindow& window)
    {
        int sx = 0, sy = 0;
        window.GetScreenPos(sx, sy);
        int changed = 0;
        for (int y = sy; y < sy + window.h; ++y)
            for (int x = sx; x < sx + window.w; ++x)
                changed += before.At(x, y) != after.At(x, y);
        return changed;
    }
};

// The system's opener with an answer time of a millisecond: an opener held
// at the test's gate outlives it.
std::shared_ptr<TLinkOpening> ImpatientOpen(const std::string& link)
{
    return TLinkOpening::Start(link, "xdg-open", std::chrono::milliseconds(1));
}

class ImpatientOpener
{
public:
    ImpatientOpener() { TMoreGamesWindow::linkOpener = &ImpatientOpen; }
    ~ImpatientOpener() { TMoreGamesWindow::linkOpener = &ShellOpen; }
};

// SIGCHLD ignored while one lives, as a launcher may leave it for the game.
class ChildSignalIgnored
{
public:
    ChildSignalIgnored()
    {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGCHLD, &ignore, &mBefore);
    }
    ~ChildSignalIgnored() { sigaction(SIGCHLD, &mBefore, nullptr); }
    ChildSignalIgnored(const ChildSignalIgnored&) = delete;
    ChildSignalIgnored& operator=(const ChildSignalIgnored&) = delete;

private:
    struct sigaction mBefore{};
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
    TMoreGamesWindow* more = OpenMore();
    ASSERT_NE(more, nullptr);
    TMyWindow* sign = Child(more, "opening");
    ASSERT_NE(sign, nullptr);
    const std::string opened = mHome.Path() + "/opened";
    setenv("RZ_OPENED", opened.c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::remove(opened.c_str());
        FakeOpener opener(c.opener);
        ClickWindow(Child(more, c.button));
        FramesWhile([more] { return more->WaitingOpeners() > 0; });
        ASSERT_EQ(more->WaitingOpeners(), 0u);
        Frames(2);
        EXPECT_FALSE(sign->visible);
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

// A press on "Project" shows at once that the page is being opened; the
// presses that follow while its opener runs start nothing more, and when it
// fails one box says so.
TEST_F(MenusTest, PressesWhileAPageIsBeingOpenedStartNoOtherOpener)
{
    TMoreGamesWindow* more = OpenMore();
    ASSERT_NE(more, nullptr);
    OpenerGate gate(mHome.Path());
    FakeOpener opener(OpenerGate::Body(3).c_str());
    LogLines log;
    TMyWindow* project = Child(more, "wgp");
    TMyWindow* sign = Child(more, "opening");
    ASSERT_NE(project, nullptr);
    ASSERT_NE(sign, nullptr);
    int px = 0, py = 0;
    project->GetScreenPos(px, py);
    px += project->w / 2;
    py += project->h / 2;

    EXPECT_FALSE(sign->visible);
    MoveTo(px, py);
    Frames(2);
    const FramePixels before = ReadFrame();
    ButtonEvent(SDL_MOUSEBUTTONDOWN, px, py);
    Frames(1);
    ButtonEvent(SDL_MOUSEBUTTONUP, px, py);
    Frames(1);
    // The sign is drawn in the frame after the press, with the opener held.
    EXPECT_TRUE(sign->visible);
    EXPECT_GT(ChangedPixels(before, ReadFrame(), *sign), 100);
    EXPECT_EQ(more->WaitingOpeners(), 1u);
    for (int press = 1; press < 20; ++press)
        Click(px, py);
    EXPECT_TRUE(sign->visible);
    EXPECT_EQ(NoBrowserBoxes(), 0);

    gate.Open();
    FramesWhile([&] { return more->WaitingOpeners() > 0 || NoBrowserBoxes() == 0; });
    Frames(5);
    EXPECT_EQ(gate.Starts(), 1);
    EXPECT_EQ(NoBrowserBoxes(), 1);
    EXPECT_FALSE(sign->visible);
    EXPECT_EQ(log.Count("no web browser answered for \"" + more->firstLink + "\""), 1);
    EXPECT_EQ(log.Count("opened"), 0);
    auto* box = WaitPopup<TMessageBoxOkWindow>();
    ASSERT_NE(box, nullptr);
    ClickWindow(Child(box, "ok"));
    ASSERT_TRUE(FramesUntil([] { return TopPopup() == nullptr; }));
    Frames(5);
    EXPECT_EQ(NoBrowserBoxes(), 0);
}

// An opener that fails after the game's patience has run out is still
// watched: the sign stays while it runs, one box comes when it fails, and the
// log never says the page was opened.
TEST_F(MenusTest, AnOpenerThatFailsAfterThePatienceShowsOneBox)
{
    TMoreGamesWindow* more = OpenMore();
    ASSERT_NE(more, nullptr);
    ImpatientOpener impatient;
    OpenerGate gate(mHome.Path());
    FakeOpener opener(OpenerGate::Body(4).c_str());
    LogLines log;
    TMyWindow* sign = Child(more, "opening");
    ASSERT_NE(sign, nullptr);
    ClickWindow(Child(more, "wgc"));
    std::this_thread::sleep_for(std::chrono::milliseconds(5)); // the patience is over
    Frames(3);
    EXPECT_EQ(log.Count("still opening \"" + more->secondLink + "\""), 1);
    EXPECT_EQ(log.Count("opened"), 0);
    EXPECT_EQ(more->WaitingOpeners(), 1u);
    EXPECT_TRUE(sign->visible);
    EXPECT_EQ(NoBrowserBoxes(), 0);

    gate.Open();
    FramesWhile([&] { return more->WaitingOpeners() > 0 || NoBrowserBoxes() == 0; });
    Frames(5);
    EXPECT_EQ(gate.Starts(), 1);
    EXPECT_EQ(NoBrowserBoxes(), 1);
    EXPECT_FALSE(sign->visible);
    EXPECT_EQ(log.Count("no web browser answered for \"" + more->secondLink + "\": xdg-open ended with status 4"),
              1);
    EXPECT_EQ(log.Count("opened"), 0);
}

// Started with SIGCHLD ignored (a launcher that does not reap its own
// children leaves it so), the game still learns how its opener ended: an
// opener that finds no browser (status 3) brings the box, and the log says
// what the opener said, never that the page was opened.
TEST_F(MenusTest, AnOpenersEndIsKnownWhenTheGameStartedWithChildSignalIgnored)
{
    const ChildSignalIgnored ignored;
    TMoreGamesWindow* more = OpenMore();
    ASSERT_NE(more, nullptr);
    FakeOpener opener("exit 3");
    LogLines log;
    PressWhereDrawn(Child(more, "wgp"));
    FramesWhile([&] { return more->WaitingOpeners() > 0 || NoBrowserBoxes() == 0; });
    Frames(2);
    EXPECT_EQ(NoBrowserBoxes(), 1);
    EXPECT_EQ(log.Count("no web browser answered for \"" + more->firstLink + "\": xdg-open ended with status 3 after "),
              1);
    EXPECT_EQ(log.Count("opened"), 0);
    EXPECT_EQ(log.Count("not known"), 0);
}

// One page is opened at a time in the whole game: the opener started on one
// visit of "More" still runs on the next, whose sign says so and whose
// buttons start nothing more; its end is logged once, whatever screen shows
// then, and the box comes only on a "More" that shows as it fails. Then the
// buttons open pages again.
TEST_F(MenusTest, OneOpenerRunsAtATimeAcrossVisitsOfMore)
{
    const struct
    {
        const char* label;
        // The opener ends while "More" shows again (else on the main menu).
        bool endsOnMore;
    } cases[] = {
        {"EndsOnTheMainMenu", false},
        {"EndsOnMoreVisitedAgain", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TMoreGamesWindow* more = OpenMore();
        ASSERT_NE(more, nullptr);
        const std::string link = more->firstLink;
        OpenerGate gate(mHome.Path());
        FakeOpener opener(OpenerGate::Body(3).c_str());
        LogLines log;

        // Project, Back, More, Project: the opener of the first visit runs.
        PressWhereDrawn(Child(more, "wgp"));
        EXPECT_TRUE(Child(more, "opening")->visible);
        FramesWhile([&] { return gate.Starts() == 0; });
        ASSERT_EQ(gate.Starts(), 1);
        more = BackAndMoreAgain(more);
        ASSERT_NE(more, nullptr);
        EXPECT_TRUE(Child(more, "opening")->visible);
        EXPECT_EQ(more->WaitingOpeners(), 1u);
        PressWhereDrawn(Child(more, "wgp"));
        PressWhereDrawn(Child(more, "wgc"));
        EXPECT_TRUE(Child(more, "opening")->visible);
        EXPECT_EQ(NoBrowserBoxes(), 0);

        if (!c.endsOnMore) {
            PressWhereDrawn(Child(more, "back"));
            ASSERT_TRUE(FramesUntil(MenuReady));
        }
        gate.Open();
        const std::string line = "no web browser answered for \"" + link + "\": xdg-open ended with status 3 after ";
        FramesWhile([&] { return log.Count(line) == 0; });
        Frames(5);
        // Every opener started has ended by now: each notes its start before
        // it waits at the gate, and the gate is open.
        EXPECT_EQ(gate.Starts(), 1);
        EXPECT_EQ(log.Count(line), 1);
        EXPECT_EQ(log.Count("no web browser answered"), 1);
        EXPECT_EQ(log.Count("opened"), 0);
        EXPECT_EQ(NoBrowserBoxes(), c.endsOnMore ? 1 : 0);

        if (c.endsOnMore) {
            EXPECT_FALSE(Child(more, "opening")->visible);
            auto* box = WaitPopup<TMessageBoxOkWindow>();
            ASSERT_NE(box, nullptr);
            ClickWindow(Child(box, "ok"));
            ASSERT_TRUE(FramesUntil([] { return TopPopup() == nullptr; }));
        } else {
            PressWhereDrawn(TopScreenAs<TMainMenu>()->moreGamesButton);
            ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TMoreGamesWindow>() != nullptr; }));
            more = TopScreenAs<TMoreGamesWindow>();
            EXPECT_FALSE(Child(more, "opening")->visible);
            EXPECT_EQ(NoBrowserBoxes(), 0);
        }
        // The buttons open pages again: a new opener starts and ends.
        EXPECT_EQ(more->WaitingOpeners(), 0u);
        PressWhereDrawn(Child(more, "wgc"));
        FramesWhile([&] { return more->WaitingOpeners() > 0; });
        EXPECT_FALSE(Child(more, "opening")->visible);
        EXPECT_EQ(gate.Starts(), 2);
        EXPECT_EQ(NoBrowserBoxes(), 1);
        Stop();
    }
}

} // namespace
