// SDL events in, InputMessages out; and the conversion of mouse positions to
// design coordinates.
#include "engine/app/EngineGlobals.h"
#include "engine/app/GameApp.h"
#include "engine/app/MainLoop.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Starts from a zeroed event, so the fields a case doesn't set read as 0 and not as leftover stack
// bytes.
SDL_Event KeyEvent(uint32_t type, SDL_Keycode sym, uint16_t mod)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// clicks tells a plain release from a double click: a left release with 2 gives two messages,
// while 1 or 3 gives the release alone.
SDL_Event ButtonEvent(uint32_t type, uint8_t button, uint8_t clicks, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// state is a mask of the buttons held during the move, not a button number. In the table the left
// button's bit gives param 1 and the right one's gives 0.
SDL_Event MotionEvent(uint32_t state, int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = state;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event WheelEvent(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = x;
    e.wheel.y = y;
    return e;
}

SDL_Event WindowEvent(uint8_t kind)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    return e;
}

SDL_Event TextEvent(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the buffer holds, and the zeroed event supplies the
    // terminator. Longer text would be cut, perhaps inside a UTF-8 sequence.
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    return e;
}

InputMessage Msg(int type, int param, int x = 0, int y = 0, int mods = 0)
{
    InputMessage m;
    m.type = type;
    m.param = param;
    m.x = x;
    m.y = y;
    m.mods = mods;
    return m;
}

struct TranslationCase
{
    const char* name;
    SDL_Event event;
    // The mouse and wheel events built here carry no modifiers, so their messages take them from
    // this saved state: with KMOD_LCTRL saved, a move to (10, 20) reports KMOD_LCTRL.
    int savedModsBefore;
    std::vector<InputMessage> expected;
    // A key press stores its modifiers and the key release clears them to 0; a mouse move or wheel
    // turn leaves them as they were.
    int savedModsAfter;
};

void PrintTo(const TranslationCase& c, std::ostream* os)
{
    *os << c.name;
}

class InputTranslationTest : public ::testing::TestWithParam<TranslationCase>
{
protected:
    // mMinimized and mSavedMods live in the process-wide globals, so what one case leaves there
    // would reach the next.
    void SetUp() override { Globals().mMinimized = false; }
    void TearDown() override { Globals().mSavedMods = 0; }
    TempDataHome mHome;
};

TEST_P(InputTranslationTest, GivesTheExpectedMessages)
{
    const TranslationCase& c = GetParam();
    Globals().mSavedMods = c.savedModsBefore;
    InputMessages out;
    // The return value has to agree with the list: true when messages were added, false for an
    // event that gives nothing.
    const bool any = TranslateSdlEvent(c.event, out);
    EXPECT_EQ(any, !c.expected.empty());
    // Has to stop the test on a mismatch, since the loop below indexes expected by out's size.
    ASSERT_EQ(out.size(), c.expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i));
        EXPECT_EQ(out[i].type, c.expected[i].type);
        EXPECT_EQ(out[i].param, c.expected[i].param);
        EXPECT_EQ(out[i].x, c.expected[i].x);
        EXPECT_EQ(out[i].y, c.expected[i].y);
        EXPECT_EQ(out[i].mods, c.expected[i].mods);
    }
    EXPECT_EQ(Globals().mSavedMods, c.savedModsAfter);
}

// Text is split into UTF-16 units: the bytes D0 96 decode to 0x0416, one unit. F0 9F 98 80 is
// U+1F600, beyond 0xFFFF, so 0x10000 comes off and the remaining 0xF600 splits into 0xD800 + 0x3D
// and 0xDC00 + 0x200. F4 gives type 0 only with an Alt key held, and otherwise type 9 like the
// other key presses.
const TranslationCase kCases[] = {
    {"AltF4Quits", KeyEvent(SDL_KEYDOWN, SDLK_F4, KMOD_LALT), 0, {Msg(0, SDLK_F4, 0, 0, KMOD_LALT)}, KMOD_LALT},
    {"RightAltF4Quits", KeyEvent(SDL_KEYDOWN, SDLK_F4, KMOD_RALT), 0, {Msg(0, SDLK_F4, 0, 0, KMOD_RALT)}, KMOD_RALT},
    {"F4AloneIsAKey", KeyEvent(SDL_KEYDOWN, SDLK_F4, 0), 0, {Msg(9, SDLK_F4)}, 0},
    {"AltXIsAKey", KeyEvent(SDL_KEYDOWN, SDLK_x, KMOD_LALT), 0, {Msg(9, SDLK_x, 0, 0, KMOD_LALT)}, KMOD_LALT},
    {"KeyUpUsesSavedModsThenClears", KeyEvent(SDL_KEYUP, SDLK_a, 0), KMOD_LSHIFT,
     {Msg(10, SDLK_a, 0, 0, KMOD_LSHIFT)}, 0},
    {"TextAscii", TextEvent("a"), 0, {Msg(11, 'a')}, 0},
    // Every UTF-16 unit of the typed text arrives, in order.
    {"TextMultiByte", TextEvent("\xD0\x96\xC3\xA9z"), 0, {Msg(11, 0x0416), Msg(11, 0x00E9), Msg(11, 'z')}, 0},
    {"TextOutsideBasicPlane", TextEvent("\xF0\x9F\x98\x80"), 0, {Msg(11, 0xD83D), Msg(11, 0xDE00)}, 0},
    {"MoveNoButton", MotionEvent(0, 10, 20), KMOD_LCTRL, {Msg(6, 0, 10, 20, KMOD_LCTRL)}, KMOD_LCTRL},
    {"MoveLeftHeld", MotionEvent(SDL_BUTTON_LMASK, 10, 20), 0, {Msg(6, 1, 10, 20)}, 0},
    {"MoveRightHeld", MotionEvent(SDL_BUTTON_RMASK, 10, 20), 0, {Msg(6, 0, 10, 20)}, 0},
    {"LeftDown", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 5, 6), 0, {Msg(1, 1, 5, 6)}, 0},
    {"RightDown", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 5, 6), 0, {Msg(2, 1, 5, 6)}, 0},
    {"MiddleDownGivesNothing", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 5, 6), 0, {}, 0},
    {"LeftUp", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 5, 6), 0, {Msg(5, 1, 5, 6)}, 0},
    {"RightUp", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 5, 6), 0, {Msg(2, 0, 5, 6)}, 0},
    // The release completing a double click comes first, then the double click.
    {"LeftDoubleClick", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 5, 6), 0, {Msg(5, 1, 5, 6), Msg(3, 1, 5, 6)}, 0},
    {"RightDoubleClick", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2, 5, 6), 0,
     {Msg(2, 0, 5, 6), Msg(3, 0, 5, 6)}, 0},
    {"MiddleDoubleClick", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 2, 5, 6), 0, {Msg(3, 0, 5, 6)}, 0},
    {"TripleClickIsARelease", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 3, 5, 6), 0, {Msg(5, 1, 5, 6)}, 0},
    {"WheelUp", WheelEvent(0, 2), KMOD_LCTRL, {Msg(4, 1, 0, 0, KMOD_LCTRL)}, KMOD_LCTRL},
    {"WheelDown", WheelEvent(0, -1), 0, {Msg(4, -1)}, 0},
    {"WheelHorizontalOnly", WheelEvent(3, 0), 0, {}, 0},
    {"WindowClose", WindowEvent(SDL_WINDOWEVENT_CLOSE), 0, {Msg(0, 0)}, 0},
    {"WindowLeave", WindowEvent(SDL_WINDOWEVENT_LEAVE), 0, {Msg(7, 0)}, 0},
    {"FocusGained", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), 0, {Msg(14, 1)}, 0},
    {"FocusLost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), 0, {Msg(14, 0)}, 0},
    {"WindowShownGivesNothing", WindowEvent(SDL_WINDOWEVENT_SHOWN), 0, {}, 0},
    {"WindowEnterGivesNothing", WindowEvent(SDL_WINDOWEVENT_ENTER), 0, {}, 0},
    {"SdlQuitGivesNothing", [] { SDL_Event e{}; e.type = SDL_QUIT; return e; }(), 0, {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, InputTranslationTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TranslationCase>& info) {
                             return std::string(info.param.name);
                         });

// Both events act through mMinimized alone: no message is added, so the call answers false
// although the state has changed.
TEST(InputWindowEvents, MinimiseThenExposeRestores)
{
    TempDataHome home;
    Globals().mMinimized = false;
    InputMessages out;
    EXPECT_FALSE(TranslateSdlEvent(WindowEvent(SDL_WINDOWEVENT_MINIMIZED), out));
    EXPECT_TRUE(Globals().mMinimized);
    EXPECT_FALSE(TranslateSdlEvent(WindowEvent(SDL_WINDOWEVENT_EXPOSED), out));
    EXPECT_FALSE(Globals().mMinimized);
    EXPECT_TRUE(out.empty());
}

// A window position x, y and the design position expected from it: x / scaleX - offsetX, likewise
// for y, with the fraction cut off.
struct DesignCase
{
    float scaleX, scaleY;
    int offsetX, offsetY;
    int x, y;
    int expectX, expectY;
};

TEST(InputDesignCoordinates, ScaleAndOffset)
{
    TempDataHome home;
    // The offset comes off after the division, so 10 at scale 1 with offset 30 gives -20. Unequal
    // scales show that each axis uses its own: 75 / 0.75 = 100 and 3 / 1.5 = 2.
    const DesignCase cases[] = {
        {0.5f, 0.5f, 0, 0, 100, 51, 200, 102},
        {1.0f, 1.0f, 0, 0, 100, 51, 100, 51},
        {2.0f, 2.0f, 10, 5, 100, 51, 40, 20},   // 51 / 2 - 5 = 20.5, truncated
        {1.0f, 1.0f, 30, 0, 10, 0, -20, 0},
        {0.75f, 1.5f, 0, 0, 75, 3, 100, 2},
        {2.0f, 2.0f, 0, 0, -3, -3, -1, -1},     // toward zero, not down
    };
    EngineGlobals& g = Globals();
    // The conversion applies only while an application object is set, so one has to be in place
    // before the scales are tried.
    g.mApp = new TGameAppBase();
    for (const DesignCase& c : cases) {
        g.mScaleX = c.scaleX;
        g.mScaleY = c.scaleY;
        g.offsetx = c.offsetX;
        g.offsety = c.offsetY;
        const InputMessage out = ToDesignCoordinates(Msg(1, 1, c.x, c.y, 7));
        EXPECT_EQ(out.x, c.expectX) << c.x << " at scale " << c.scaleX;
        EXPECT_EQ(out.y, c.expectY) << c.y << " at scale " << c.scaleY;
        EXPECT_EQ(out.type, 1);
        EXPECT_EQ(out.mods, 7);
    }
    delete g.mApp;
    g.mApp = nullptr;
    g.offsetx = g.offsety = 0;
    g.mScaleX = g.mScaleY = 1.0f;

    // The layout's place in the window comes off before the scale: a click
    // in a bar reads outside the layout.
    g.mApp = new TGameAppBase();
    g.mScaleX = g.mScaleY = 0.5f;
    g.mLayoutX = 100;
    g.mLayoutY = 20;
    // (150 - 100) / 0.5 = 100, and for y (70 - 20) / 0.5 = 100. Taking the place off after the
    // scale would give 200 and 120 instead.
    EXPECT_EQ(ToDesignCoordinates(Msg(1, 1, 150, 70)).x, 100);
    EXPECT_EQ(ToDesignCoordinates(Msg(1, 1, 150, 70)).y, 100);
    // Left of and above the layout the results go negative and are not clamped to 0: (50 - 100) /
    // 0.5 = -100 and (10 - 20) / 0.5 = -20.
    EXPECT_EQ(ToDesignCoordinates(Msg(1, 1, 50, 10)).x, -100);
    EXPECT_EQ(ToDesignCoordinates(Msg(1, 1, 50, 10)).y, -20);
    delete g.mApp;
    g.mApp = nullptr;
    g.mLayoutX = g.mLayoutY = 0;
    g.mScaleX = g.mScaleY = 1.0f;

    // Without the application object positions pass unchanged.
    g.mScaleX = 0.5f;
    // At scale 0.5 a conversion would turn 100 into 200, so an x of 100 shows that the scale was
    // not applied.
    const InputMessage out = ToDesignCoordinates(Msg(1, 1, 100, 51));
    EXPECT_EQ(out.x, 100);
    EXPECT_EQ(out.y, 51);
    g.mScaleX = 1.0f;
}

} // namespace
