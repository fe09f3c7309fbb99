// Back from full screen, the game's window is where it was as a window, at
// the size it had, its frame inside the window manager's work area (never
// under a panel the manager keeps). A window manager frames the window
// anew as it leaves full screen: a window that asks for its old place
// before its manager has framed it again comes back lower by the height of
// its title bar, its bottom under the panel. The player goes to the
// options and ticks Full screen, then unticks it, three times over (real
// SDL events through the frame loop); the test reads the window's place
// from the X server after each switch. Under a stand-in manager that keeps
// a panel as fluxbox does (tests/support/PanelManager), under the window
// managers installed (kReturnCases says how each reads a request to move a
// window), and without a manager. The window starts with its frame centred
// in the work area, and full screen covers the screen.
#include "WindowGameCopy.h"
#include "engine/display/Display.h"
#include "game/screens/OptionsWindow.h"
#include "support/InstalledWindowManager.h"
#include "support/PanelManager.h"
#include "support/VirtualXServer.h"
#include "support/XProperties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Manager {
    Nothing,
    // A panel along the bottom of the screen, frames with a title bar.
    StandIn,
    // A window manager installed on the machine.
    Installed,
};

using Sign = InstalledWindowManager::Sign;

struct ReturnCase
{
    const char* name;
    Manager manager;
    // The installed manager's program, and the sign that it runs.
    const char* program = nullptr;
    Sign sign = Sign::RootTaken;
};

void PrintTo(const ReturnCase& c, std::ostream* os)
{
    *os << c.name;
}

// The managers tried, by how they take a request to move a window:
// - fluxbox (its toolbar left out of its work area), openbox, icewm
//   and evilwm say they run, publish the frame they put around the window
//   and take EWMH's request to move it;
// - ctwm says it runs (its check window) but publishes no frame and takes
//   no EWMH request; a move is read by the window's gravity;
// - lwm says it runs and lists EWMH's request, publishes no frame, and
//   puts its frame's corner where a window asks to be, whatever its
//   gravity;
// - twm and vtwm say nothing of themselves and read a move by the window's
//   gravity, read anew whenever the window changes it;
// - 9wm and wm2 say nothing of themselves and read the window's gravity
//   only as they first frame it: a move asked later puts the frame's
//   corner there.
const ReturnCase kReturnCases[] = {
    {"BesideAPanel", Manager::StandIn},
    {"UnderFluxbox", Manager::Installed, "/usr/bin/fluxbox", Sign::AnnouncedWithPanel},
    {"UnderOpenbox", Manager::Installed, "/usr/bin/openbox", Sign::Announced},
    {"UnderIcewm", Manager::Installed, "/usr/bin/icewm", Sign::Announced},
    {"UnderEvilwm", Manager::Installed, "/usr/bin/evilwm", Sign::Announced},
    {"UnderCtwm", Manager::Installed, "/usr/bin/ctwm", Sign::Announced},
    {"UnderLwm", Manager::Installed, "/usr/bin/lwm", Sign::RootTaken},
    {"UnderTwm", Manager::Installed, "/usr/bin/twm", Sign::RootTaken},
    {"UnderVtwm", Manager::Installed, "/usr/bin/vtwm", Sign::RootTaken},
    {"Under9wm", Manager::Installed, "/usr/bin/9wm", Sign::RootTaken},
    {"UnderWm2", Manager::Installed, "/usr/bin/wm2", Sign::RootTaken},
    {"WithoutAWindowManager", Manager::Nothing},
};

constexpr int kRounds = 3;

// Words between the test and the copy that runs the game, beside those of
// every such test (WindowGameCopy.h).
constexpr char kOpenOptions = 'o';
constexpr char kToggle = 't';
constexpr char kNowFull = 'f';
constexpr char kNowWindow = 'w';

// How long the test looks for the window at a place: only a window that
// never gets there ends the wait.
constexpr int kPlaceWaitSteps = 1500; // 20 ms each: half a minute

// A box on the screen.
struct Box
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

bool operator==(const Box& a, const Box& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::ostream& operator<<(std::ostream& os, const Box& box)
{
    return os << box.width << "x" << box.height << " at " << box.x << "," << box.y;
}

void PrintTo(const Box& box, std::ostream* os)
{
    *os << box;
}

// The window's drawable area on the screen, as the server has it.
Box ReadPlace(Display* display, Window window)
{
    Box box;
    XWindowAttributes attributes{};
    Window child = 0;
    if (!XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &box.x, &box.y, &child))
        return Box{};
    box.width = attributes.width;
    box.height = attributes.height;
    return box;
}

// The window's ancestor that is a child of the root: the frame its manager
// put it in, or the window itself when it has none.
Window TopWindow(Display* display, Window window)
{
    for (int depth = 0; depth < 16; ++depth) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return window;
        if (children)
            XFree(children);
        if (parent == 0 || parent == root)
            return window;
        window = parent;
    }
    return window;
}

// The window with the frame its manager put around it: as the manager says
// it (_NET_FRAME_EXTENTS), or else the window it put the game's into, with
// its border.
Box ReadFramed(Display* display, Window window)
{
    Box box = ReadPlace(display, window);
    const std::vector<unsigned long> edges = ReadPropertyItems(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (edges.size() >= 4) {
        box.x -= static_cast<int>(edges[0]);
        box.y -= static_cast<int>(edges[2]);
        box.width += static_cast<int>(edges[0] + edges[1]);
        box.height += static_cast<int>(edges[2] + edges[3]);
        return box;
    }
    const Window top = TopWindow(display, window);
    XWindowAttributes frame{};
    if (top == window || !XGetWindowAttributes(display, top, &frame))
        return box;
    return {frame.x, frame.y, frame.width + 2 * frame.border_width, frame.height + 2 * frame.border_width};
}

// The manager's work area (the screen less its panels); the screen without
// a manager.
Box ReadWorkArea(Display* display)
{
    const std::vector<unsigned long> work =
        ReadPropertyItems(display, DefaultRootWindow(display), "_NET_WORKAREA", XA_CARDINAL);
    if (work.size() >= 4)
        return {static_cast<int>(work[0]), static_cast<int>(work[1]), static_cast<int>(work[2]),
                static_cast<int>(work[3])};
    const int screen = DefaultScreen(display);
    return {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

bool Inside(const Box& inner, const Box& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Centred in the box, to the pixel that halving an odd difference leaves.
bool CentredIn(const Box& inner, const Box& outer)
{
    const auto centred = [](int start, int length, int outerStart, int outerLength) {
        const int twice = 2 * (start - outerStart) + length - outerLength;
        return twice >= -1 && twice <= 1;
    };
    return centred(inner.x, inner.width, outer.x, outer.width) &&
           centred(inner.y, inner.height, outer.y, outer.height);
}

// Looks until the window is at the place; the place it was last seen at.
Box WaitForPlace(Display* display, Window window, const Box& want)
{
    Box seen = ReadPlace(display, window);
    for (int step = 0; step < kPlaceWaitSteps && !(seen == want); ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = ReadPlace(display, window);
    }
    return seen;
}

// The manager of the case, while it runs.
struct RunningManager
{
    std::unique_ptr<PanelManager> standIn;
    std::unique_ptr<InstalledWindowManager> installed;

    bool Ready() const
    {
        return (!standIn || standIn->Ready()) && (!installed || installed->Ready());
    }
    std::string Log() const { return installed ? installed->Log() : std::string(); }
};

class WindowReturnTest : public WindowGameCopy, public ::testing::WithParamInterface<ReturnCase>
{
protected:
    // Drawn by software: where the window goes does not depend on it.
    const char* Renderer() const override { return "software"; }

    char Answer(char word) override
    {
        if (word == kOpenOptions) {
            auto* menu = TopScreenAs<TMainMenu>();
            if (!menu)
                return kFailed;
            ClickWindow(menu->optionsButton);
            return WaitPopup<TOptionsWindow>() ? kDone : kFailed;
        }
        if (word == kToggle) {
            auto* options = dynamic_cast<TOptionsWindow*>(TopPopup());
            if (!options)
                return kFailed;
            const bool wasFull = IsWindowFullscreen();
            ClickWindow(options->FullscreenBox());
            if (!FramesUntil([wasFull] { return IsWindowFullscreen() != wasFull; }, 100))
                return kFailed;
            return IsWindowFullscreen() ? kNowFull : kNowWindow;
        }
        return kFailed;
    }

    static RunningManager StartManager(const ReturnCase& c, const std::string& display)
    {
        RunningManager running;
        if (c.manager == Manager::StandIn)
            running.standIn = std::make_unique<PanelManager>(display);
        else if (c.manager == Manager::Installed)
            running.installed = std::make_unique<InstalledWindowManager>(c.program, display, c.sign);
        return running;
    }
};

TEST_P(WindowReturnTest, BackFromFullScreenWhereItWas)
{
    const ReturnCase& c = GetParam();
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    if (c.manager == Manager::Installed && !InstalledWindowManager::Available(c.program))
        GTEST_SKIP() << "no " << c.program;
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Log();
    // The copy is made before any thread of the test's.
    ASSERT_TRUE(ForkGame(server.Display()));
    const RunningManager manager = StartManager(c, server.Display());
    ASSERT_TRUE(manager.Ready()) << manager.Log();
    const Window window = Go();
    ASSERT_NE(window, 0u) << Output();
    DisplayPtr display(XOpenDisplay(server.Display().c_str()));
    ASSERT_TRUE(display);
    const int screen = DefaultScreen(display.get());
    const Box wholeScreen{0, 0, DisplayWidth(display.get(), screen), DisplayHeight(display.get(), screen)};

    // Where the window is as a window, once whatever it asked for at the
    // start is done.
    ASSERT_EQ(Ask(kSettle), kDone) << Output();
    const Box before = ReadPlace(display.get(), window);
    ASSERT_GT(before.width, 0);
    ASSERT_LT(before.width, wholeScreen.width);
    const Box workArea = ReadWorkArea(display.get());
    EXPECT_TRUE(Inside(ReadFramed(display.get(), window), workArea))
        << ReadFramed(display.get(), window) << " in " << workArea;
    EXPECT_TRUE(CentredIn(ReadFramed(display.get(), window), workArea))
        << ReadFramed(display.get(), window) << " in " << workArea;
    ASSERT_EQ(Ask(kOpenOptions), kDone) << Output();

    for (int round = 1; round <= kRounds; ++round) {
        ASSERT_EQ(Ask(kToggle), kNowFull) << Output();
        // Full screen covers the screen.
        EXPECT_EQ(WaitForPlace(display.get(), window, wholeScreen), wholeScreen) << "round " << round;
        ASSERT_EQ(Ask(kToggle), kNowWindow) << Output();
        EXPECT_EQ(WaitForPlace(display.get(), window, before), before) << "round " << round << "\n" << Output();
        // And stays there.
        ASSERT_EQ(Ask(kSettle), kDone) << Output();
        EXPECT_EQ(ReadPlace(display.get(), window), before) << "round " << round;
        const Box framed = ReadFramed(display.get(), window);
        EXPECT_TRUE(Inside(framed, workArea)) << "round " << round << ": " << framed << " in " << workArea;
    }

    ExpectEnds();
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowReturnTest, ::testing::ValuesIn(kReturnCases),
                         [](const ::testing::TestParamInfo<ReturnCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
