// What the start of SDL's video decides before and after it: which drivers
// SDL is given when the user named none, where the Wayland socket is looked
// for, and the one line a start without a display ends with, whatever the
// environment or the server holds.
#include "engine/display/VideoStart.h"
#include "engine/display/XServerAnswer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Checks five functions that turn display facts into text: two message lines, a socket path, a
// driver list and a refusal reason. The environment's values and the displays found are passed in
// as arguments, so these tests need neither a server nor a changed environment. Three of the
// functions run from tables: a row goes through ValuesIn to GetParam, and one comparison checks
// the whole result, so a changed word or comma in a message fails its row. A new case is a new row
// with a name unique in its table.
struct LineCase
{
    const char* name;
    NoDisplayFacts facts;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase; without it a failure would show the row as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

// A null pointer stands for an unset variable, or for no error from SDL. The refusal fields keep
// their defaults, so a row built here is one where no server said no.
NoDisplayFacts Facts(const char* named, const char* sdlError, const char* display, const char* wayland)
{
    NoDisplayFacts facts;
    facts.named = named;
    facts.sdlError = sdlError;
    facts.display = display;
    facts.wayland = wayland;
    return facts;
}

// The SDL error is filled in on purpose: none of the expected refusal lines contains "x11 not
// available", so these rows also prove that a refusal outranks both SDL's error and the named
// driver.
NoDisplayFacts Refused(const char* named, const char* display, const std::string& reason)
{
    NoDisplayFacts facts = Facts(named, "x11 not available", display, nullptr);
    facts.refused = true;
    facts.refusal = reason;
    return facts;
}

// Has to stay above kLineCases, which takes its c_str() while being initialised; objects in one
// source file are initialised in the order of their definition.
const std::string kLongDisplay(300, '9');
const char* const kNoCookie = "Authorization required, but no authorization protocol specified";

// Control bytes become one question mark apiece, so "\r\n" gives two. A value longer than 100
// bytes is cut there and "..." follows: in HostileReason "go?away?[2J" is 11 bytes, which leaves
// room for 89 of the 300 x's. An empty refusal drops the quoted part together with its semicolon.
const LineCase kLineCases[] = {
    {"NoneReached", Facts(nullptr, nullptr, ":7", nullptr),
     "no display to show the game on: neither an X server nor Wayland nor the console's display could be "
     "reached (DISPLAY \":7\", WAYLAND_DISPLAY unset); the game ends"},
    {"EmptyDriverNamesNone", Facts("", nullptr, nullptr, "wayland-1"),
     "no display to show the game on: neither an X server nor Wayland nor the console's display could be "
     "reached (DISPLAY unset, WAYLAND_DISPLAY \"wayland-1\"); the game ends"},
    {"NamedDriverFails", Facts("x11", "x11 not available", ":7", nullptr),
     "no display to show the game on: the video driver named in SDL_VIDEODRIVER, \"x11\", can't start "
     "(DISPLAY \":7\", WAYLAND_DISPLAY unset; \"x11 not available\"); the game ends"},
    {"SdlFailsUnnamed", Facts(nullptr, "Out of memory", nullptr, nullptr),
     "no display to show the game on: SDL's video can't start (DISPLAY unset, WAYLAND_DISPLAY unset; "
     "\"Out of memory\"); the game ends"},
    // A server that answered and said no was reached: its reason is told,
    // also when the driver was named.
    {"ServerRefuses", Refused(nullptr, ":7", kNoCookie),
     "no display to show the game on: the X server refused the game (DISPLAY \":7\", WAYLAND_DISPLAY unset; "
     "\"Authorization required, but no authorization protocol specified\"); the game ends"},
    {"ServerRefusesNamedDriver", Refused("x11", ":7", "No protocol specified"),
     "no display to show the game on: the X server refused the game (DISPLAY \":7\", WAYLAND_DISPLAY unset; "
     "\"No protocol specified\"); the game ends"},
    {"ServerRefusesWithoutReason", Refused(nullptr, ":7", ""),
     "no display to show the game on: the X server refused the game (DISPLAY \":7\", WAYLAND_DISPLAY unset); "
     "the game ends"},
    // What the environment or a server holds can't break the line or make it
    // endless.
    {"LineBreaksInTheEnvironment", Facts("x1\n1", "no\r\nway", ":7\nsecond line", "\x1b[2J"),
     "no display to show the game on: the video driver named in SDL_VIDEODRIVER, \"x1?1\", can't start "
     "(DISPLAY \":7?second line\", WAYLAND_DISPLAY \"?[2J\"; \"no??way\"); the game ends"},
    {"EndlessDisplay", Facts(nullptr, nullptr, kLongDisplay.c_str(), nullptr),
     "no display to show the game on: neither an X server nor Wayland nor the console's display could be "
     "reached (DISPLAY \"" + std::string(100, '9') + "...\", WAYLAND_DISPLAY unset); the game ends"},
    {"HostileReason", Refused(nullptr, ":7", "go\naway\x1b[2J" + std::string(300, 'x')),
     "no display to show the game on: the X server refused the game (DISPLAY \":7\", WAYLAND_DISPLAY unset; "
     "\"go?away?[2J" + std::string(89, 'x') + "...\"); the game ends"},
};

class NoDisplayLineTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(NoDisplayLineTest, OneLineNamingWhatWasTried)
{
    const LineCase& c = GetParam();
    EXPECT_EQ(NoDisplayLine(c.facts), c.expected);
}

// The row's name becomes the end of the test's name, as in
// Lines/NoDisplayLineTest.OneLineNamingWhatWasTried/NoneReached. GoogleTest wants these unique and
// made of letters, digits and underscores, so no spaces in a row's name.
INSTANTIATE_TEST_SUITE_P(Lines, NoDisplayLineTest, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(DisplaySilentLineTest, NamesTheDisplayAndGoesOnWaiting)
{
    EXPECT_EQ(DisplaySilentLine(5, "127.0.0.1:70", nullptr),
              "the display has not answered in 5 seconds (DISPLAY \"127.0.0.1:70\", WAYLAND_DISPLAY unset); the "
              "game goes on waiting for it");
    // The line end in the display's name is replaced here too, so this message also stays on one
    // line.
    EXPECT_EQ(DisplaySilentLine(5, ":1\n", "w"),
              "the display has not answered in 5 seconds (DISPLAY \":1?\", WAYLAND_DISPLAY \"w\"); the game goes "
              "on waiting for it");
}

// Null means the variable is unset. An empty expected path means that there is no place to look.
struct SocketCase
{
    const char* name;
    const char* waylandDisplay;
    const char* runtimeDir;
    const char* expected;
};

void PrintTo(const SocketCase& c, std::ostream* os)
{
    *os << c.name;
}

// As libwayland looks for it: without an absolute XDG_RUNTIME_DIR only an
// absolute WAYLAND_DISPLAY can be had (anything else makes it say that the
// variable is not set).
const SocketCase kSocketCases[] = {
    {"DefaultName", nullptr, "/run/user/1000", "/run/user/1000/wayland-0"},
    {"NamedDisplay", "wayland-1", "/run/user/1000", "/run/user/1000/wayland-1"},
    {"AbsoluteDisplay", "/tmp/w/sock", nullptr, "/tmp/w/sock"},
    {"NoRuntimeDir", "wayland-1", nullptr, ""},
    {"NoRuntimeDirDefaultName", nullptr, nullptr, ""},
    {"RelativeRuntimeDir", nullptr, "run/user", ""},
    {"EmptyRuntimeDir", nullptr, "", ""},
};

class WaylandSocketPathTest : public ::testing::TestWithParam<SocketCase>
{
};

TEST_P(WaylandSocketPathTest, WhereLibwaylandLooks)
{
    const SocketCase& c = GetParam();
    EXPECT_EQ(WaylandSocketPath(c.waylandDisplay, c.runtimeDir), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Places, WaylandSocketPathTest, ::testing::ValuesIn(kSocketCases),
                         [](const ::testing::TestParamInfo<SocketCase>& info) {
                             return std::string(info.param.name);
                         });

struct DriversCase
{
    const char* name;
    // Rows fill this in the order X server, Wayland, console: {false, false, true} leaves KMSDRM
    // alone.
    DisplaysThere there;
    const char* expected;
};

void PrintTo(const DriversCase& c, std::ostream* os)
{
    *os << c.name;
}

// The drivers of Debian's SDL 2.26, in its order.
const std::vector<std::string> kBuilt = {"x11", "wayland", "KMSDRM", "offscreen", "dummy", "evdev"};

// The result is a comma-separated list in the order of kBuilt. Even with everything there,
// offscreen, dummy and evdev are left out, since they would start without showing a screen; with
// nothing there the list is empty.
const DriversCase kDriversCases[] = {
    {"Everything", {true, true, true}, "x11,wayland,KMSDRM"},
    {"X11Only", {true, false, false}, "x11"},
    {"WaylandOnly", {false, true, false}, "wayland"},
    {"ConsoleOnly", {false, false, true}, "KMSDRM"},
    {"WaylandAndConsoleKeepSdlsOrder", {false, true, true}, "wayland,KMSDRM"},
    {"Nothing", {false, false, false}, ""},
};

class VideoDriversToTryTest : public ::testing::TestWithParam<DriversCase>
{
};

TEST_P(VideoDriversToTryTest, OnlyScreensThatAreThere)
{
    const DriversCase& c = GetParam();
    EXPECT_EQ(VideoDriversToTry(kBuilt, c.there), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Displays, VideoDriversToTryTest, ::testing::ValuesIn(kDriversCases),
                         [](const ::testing::TestParamInfo<DriversCase>& info) {
                             return std::string(info.param.name);
                         });

// Shares its name with the fixture above but doesn't use it. The table's tests are registered
// under the Displays/ prefix, so the two suites don't clash.
TEST(VideoDriversToTryTest, ScreenDriversItCantLookForAreKept)
{
    // With no display found x11 is dropped, but directfb has no flag that could rule it out and
    // stays. dummy has none either, yet it goes because it shows nothing.
    EXPECT_EQ(VideoDriversToTry({"directfb", "x11", "dummy"}, DisplaysThere{}), "directfb");
}

TEST(RefusalReasonTest, TheServersTextWithoutTheLineEnds)
{
    EXPECT_EQ(RefusalReason("No protocol specified\n"), "No protocol specified");
    EXPECT_EQ(RefusalReason("Authorization required\n\n"), "Authorization required");
    // Nothing but a line end counts as no reason, the case ServerRefusesWithoutReason has a line
    // for.
    EXPECT_EQ(RefusalReason("\n"), "");
    // The text has to be longer than the limit for this to test the cut: if kMaxReasonBytes grew
    // past 2000, the comparison would fail until the input grew too.
    EXPECT_EQ(RefusalReason(std::string(2000, 'r') + "\n").size(), XServerAnswer::kMaxReasonBytes);
}

} // namespace
