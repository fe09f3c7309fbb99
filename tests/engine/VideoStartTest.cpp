// The line a start without a display ends with: one line whatever the
// environment holds, naming what was tried.
#include "engine/VideoStart.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The pointers go to NoDisplayLine unchanged, so a row can tell null from an empty string; a null
// display or wayland is reported as unset.
struct LineCase
{
    const char* name;
    // Null and "" both count as no driver named. With sdlError null too, the line lists the
    // displays tried; with an error it says that SDL's video can't start.
    const char* named;
    const char* sdlError;
    const char* display;
    const char* wayland;
    std::string expected;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

// Has static storage and stands before the table because kLineCases keeps its c_str() pointer. Of
// its 300 characters the line shows the first 100 and then "...".
const std::string kLongDisplay(300, '9');

const LineCase kLineCases[] = {
    {"FellBackToNoScreen", nullptr, nullptr, ":7", nullptr,
     "no display to show the game on: neither an X server nor Wayland nor the console's display could be "
     "reached (DISPLAY \":7\", WAYLAND_DISPLAY unset); the game ends"},
    {"EmptyDriverNamesNone", "", nullptr, nullptr, "wayland-1",
     "no display to show the game on: neither an X server nor Wayland nor the console's display could be "
     "reached (DISPLAY unset, WAYLAND_DISPLAY \"wayland-1\"); the game ends"},
    {"NamedDriverFails", "x11", "x11 not available", ":7", nullptr,
     "no display to show the game on: the video driver named in SDL_VIDEODRIVER, \"x11\", can't start "
     "(DISPLAY \":7\", WAYLAND_DISPLAY unset; \"x11 not available\"); the game ends"},
    {"SdlFailsUnnamed", nullptr, "Out of memory", nullptr, nullptr,
     "no display to show the game on: SDL's video can't start (DISPLAY unset, WAYLAND_DISPLAY unset; "
     "\"Out of memory\"); the game ends"},
    // What the environment holds can't break the line or make it endless.
    {"LineBreaksInTheEnvironment", "x1\n1", "no\r\nway", ":7\nsecond line", "\x1b[2J",
     "no display to show the game on: the video driver named in SDL_VIDEODRIVER, \"x1?1\", can't start "
     "(DISPLAY \":7?second line\", WAYLAND_DISPLAY \"?[2J\"; \"no??way\"); the game ends"},
    {"EndlessDisplay", nullptr, nullptr, kLongDisplay.c_str(), nullptr,
     "no display to show the game on: neither an X server nor Wayland nor the console's display could be "
     "reached (DISPLAY \"" + std::string(100, '9') + "...\", WAYLAND_DISPLAY unset); the game ends"},
};

class NoDisplayLineTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(NoDisplayLineTest, OneLineNamingWhatWasTried)
{
    const LineCase& c = GetParam();
    EXPECT_EQ(NoDisplayLine(c.named, c.sdlError, c.display, c.wayland), c.expected);
}

// GoogleTest accepts only letters, digits and underscores here and needs each name to be unique,
// so a new row's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Lines, NoDisplayLineTest, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

} // namespace
