// Windowed, the game fills the window it has, whatever size the window
// manager keeps it at: the picture scaled with its aspect kept and centred,
// and a press goes where the thing under it is drawn. The window says it is
// maximised only when its manager made it so. The game runs under an X
// server of the test's own, in a copy of this process (started once before
// with the window setting, so it starts windowed); the test is another X
// client to the same server that reads the window's picture back and
// presses on it with the server's own synthetic input (XTest), and a
// stand-in window manager where the case has one.
#include "WindowGameCopy.h"
#include "gui/MessageBox.h"
#include "support/KeepingManager.h"
#include "support/VirtualXServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <ostream>
#include <string>

namespace {

constexpr int kDesignWidth = 1366;
constexpr int kDesignHeight = 768;
// The main menu's exit button (its centre and size in design units): a
// press near its right end, where a picture placed or scaled wrongly has
// no button under the pointer.
constexpr int kExitX = 683;
constexpr int kExitY = 690;
constexpr int kExitHalfWidth = 100;
constexpr int kPressX = kExitX + kExitHalfWidth - 12;
constexpr int kPressY = kExitY;

enum class Manager {
    Nothing,
    // Keeps it maximised in the work area below a 39-pixel panel, as fluxbox
    // does on a 1366 x 768 screen (tests/support/KeepingManager).
    Keeping,
};

struct FillCase
{
    const char* name;
    Manager manager;
    // The renderer SDL is asked for: empty for its own choice (GL).
    const char* renderer;
};

void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name;
}

const FillCase kFillCases[] = {
    {"KeptMaximisedBelowAPanel", Manager::Keeping, ""},
    {"KeptMaximisedBelowAPanelDrawnBySoftware", Manager::Keeping, "software"},
    {"WithoutAWindowManager", Manager::Nothing, ""},
    {"WithoutAWindowManagerDrawnBySoftware", Manager::Nothing, "software"},
};

const KeepingManager::Area kWorkArea{0, 39, 1366, 729};
// The size the manager gives the window later: narrower than the design's
// aspect, so the bars are above and below.
const KeepingManager::Area kLaterArea{100, 60, 1000, 700};

// Words between the test and the copy that runs the game, beside those of
// every such test (WindowGameCopy.h).
constexpr char kAwaitHit = 'h';
constexpr char kHit = 'y';
constexpr char kMissed = 'n';

// Where the picture must be in a window of this size: the largest
// aspect-kept fit of the design size, centred.
struct Placement
{
    int x = 0, y = 0, width = 0, height = 0;
};

Placement Fit(int width, int height)
{
    const double scale = std::min(static_cast<double>(width) / kDesignWidth,
                                  static_cast<double>(height) / kDesignHeight);
    Placement p;
    p.width = static_cast<int>(std::lround(kDesignWidth * scale));
    p.height = static_cast<int>(std::lround(kDesignHeight * scale));
    p.x = (width - p.width) / 2;
    p.y = (height - p.height) / 2;
    return p;
}

void PrintTo(const Placement& p, std::ostream* os)
{
    *os << p.width << "x" << p.height << " at " << p.x << "," << p.y;
}

// The server's synthetic input, taken from the XTest library at run time.
class FakeInput
{
public:
    FakeInput() : mLibrary(dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL))
    {
        if (!mLibrary)
            return;
        mMotion = reinterpret_cast<MotionFn>(dlsym(mLibrary, "XTestFakeMotionEvent"));
        mButton = reinterpret_cast<ButtonFn>(dlsym(mLibrary, "XTestFakeButtonEvent"));
    }
    ~FakeInput()
    {
        if (mLibrary)
            dlclose(mLibrary);
    }
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    bool Available() const { return mMotion && mButton; }

    // A left press and release at a point of the screen.
    void Press(Display* display, int x, int y) const
    {
        mMotion(display, DefaultScreen(display), x, y, 0);
        mButton(display, 1, True, 0);
        mButton(display, 1, False, 0);
        XSync(display, False);
    }

private:
    using MotionFn = int (*)(Display*, int, int, int, unsigned long);
    using ButtonFn = int (*)(Display*, unsigned int, int, unsigned long);
    void* mLibrary = nullptr;
    MotionFn mMotion = nullptr;
    ButtonFn mButton = nullptr;
};

// What the server shows of the window: its size and the box of its pixels
// that are not black (the picture; the bars are black).
struct Shown
{
    int width = 0;
    int height = 0;
    Placement picture;
    bool sawPicture = false;
};

Shown ReadShown(Display* display, Window window)
{
    Shown shown;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return shown;
    shown.width = attributes.width;
    shown.height = attributes.height;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return shown;
    int left = attributes.width, right = -1, top = attributes.height, bottom = -1;
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            if ((XGetPixel(image, x, y) & 0xFFFFFFu) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    XDestroyImage(image);
    if (right >= 0) {
        shown.sawPicture = true;
        shown.picture = {left, top, right - left + 1, bottom - top + 1};
    }
    return shown;
}

// The window's _NET_WM_STATE says it is maximised (either way).
bool SaysMaximised(Display* display, Window window)
{
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool maximised = false;
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &items, &after, &data) ==
            Success &&
        data && format == 32) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < items; ++i)
            maximised = maximised || atoms[i] == vertical || atoms[i] == horizontal;
    }
    if (data)
        XFree(data);
    return maximised;
}

class WindowFillTest : public WindowGameCopy, public ::testing::WithParamInterface<FillCase>
{
protected:
    const char* Renderer() const override { return GetParam().renderer; }

    void OnMenu(unsigned long window) override
    {
        (void)window;
        SetInputObserver([](const InputMessage& msg) {
            if (msg.type == kMsgLeftDown)
                std::printf("pressed at %d,%d (design)\n", msg.x, msg.y);
        });
    }

    char Answer(char word) override
    {
        if (word != kAwaitHit)
            return kFailed;
        const auto boxUp = [] { return dynamic_cast<TMessageBoxOkCancelWindow*>(TopPopup()) != nullptr; };
        const char answer = FramesUntil(boxUp, 100) ? kHit : kMissed;
        // The box goes again, for the next press.
        if (TMyWindow* box = answer == kHit ? GetWindowManager()->RemoveWindowById(TopPopup()->id) : nullptr)
            delete box;
        if (!FramesUntil(MenuReady))
            _exit(kNotReached);
        return answer;
    }

    // The picture fills the window as full screen fills the screen, and a
    // press on the exit button where it is drawn opens the quit box.
    void ExpectFilledAndHit(Display* display, Window window, const FakeInput& input, int width, int height)
    {
        ASSERT_EQ(Ask(kSettle), kDone) << Output();
        const Shown shown = ReadShown(display, window);
        EXPECT_EQ(shown.width, width);
        EXPECT_EQ(shown.height, height);
        ASSERT_TRUE(shown.sawPicture);
        const Placement want = Fit(width, height);
        EXPECT_NEAR(shown.picture.x, want.x, 1) << ::testing::PrintToString(shown.picture);
        EXPECT_NEAR(shown.picture.y, want.y, 1) << ::testing::PrintToString(shown.picture);
        EXPECT_NEAR(shown.picture.width, want.width, 2) << ::testing::PrintToString(shown.picture);
        EXPECT_NEAR(shown.picture.height, want.height, 2) << ::testing::PrintToString(shown.picture);

        // The press where the button is drawn: the design point scaled and
        // placed as the picture must be, in the screen's coordinates.
        const double scale = static_cast<double>(want.width) / kDesignWidth;
        int rootX = 0, rootY = 0;
        Window child = 0;
        ASSERT_TRUE(XTranslateCoordinates(display, window, DefaultRootWindow(display),
                                          want.x + static_cast<int>(std::lround(kPressX * scale)),
                                          want.y + static_cast<int>(std::lround(kPressY * scale)), &rootX, &rootY,
                                          &child));
        input.Press(display, rootX, rootY);
        EXPECT_EQ(Ask(kAwaitHit), kHit) << "the press at " << rootX << "," << rootY << " on the screen missed the "
                                         << "exit button\n" << Output();
    }

};

TEST_P(WindowFillTest, FillsTheWindowItHas)
{
    const FillCase& c = GetParam();
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    const FakeInput input;
    if (!input.Available())
        GTEST_SKIP() << "no XTest library";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Log();
    // The copy is made before any thread of the test's.
    ASSERT_TRUE(ForkGame(server.Display()));
    std::unique_ptr<KeepingManager> keeping;
    if (c.manager == Manager::Keeping) {
        keeping = std::make_unique<KeepingManager>(server.Display(), kWorkArea);
        ASSERT_TRUE(keeping->Ready());
    }
    const Window window = Go();
    ASSERT_NE(window, 0u) << Output();
    DisplayPtr display(XOpenDisplay(server.Display().c_str()));
    ASSERT_TRUE(display);

    if (c.manager == Manager::Keeping) {
        ASSERT_EQ(keeping->Kept(), 1);
        ExpectFilledAndHit(display.get(), window, input, kWorkArea.width, kWorkArea.height);
        // Its manager gives it another size later.
        ASSERT_TRUE(keeping->Keep(kLaterArea));
        ExpectFilledAndHit(display.get(), window, input, kLaterArea.width, kLaterArea.height);
    } else {
        // The window has the size the game asked for, and says so.
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(display.get(), window, &attributes));
        ExpectFilledAndHit(display.get(), window, input, attributes.width, attributes.height);
        EXPECT_LT(attributes.width, 1366);
        EXPECT_FALSE(SaysMaximised(display.get(), window)) << attributes.width << "x" << attributes.height;
    }

    ExpectEnds();
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowFillTest, ::testing::ValuesIn(kFillCases),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
