// Windowed size from the screen's modes, and the real size set up before the
// window exists.
#include "engine/display/Display.h"
#include "engine/app/EngineGlobals.h"
#include "engine/files/Log.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The default format is a 32-bit one, which the mode list keeps; the aspect is left for
// BuildDisplayModeList to work out.
DisplayModeInfo Mode(unsigned w, unsigned h, uint32_t format = SDL_PIXELFORMAT_RGB888)
{
    DisplayModeInfo m;
    m.width = w;
    m.height = h;
    m.format = format;
    return m;
}

// expectFound tells a size taken from a listed mode from one worked out for the desktop.
struct WindowedCase
{
    const char* name;
    std::vector<DisplayModeInfo> modes;
    int desktopW, desktopH;
    int expectW, expectH;
    bool expectFound;
};

// GoogleTest finds this through the type's namespace, so a failure shows the row's name rather
// than its raw bytes.
void PrintTo(const WindowedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Without a qualifying mode the window is the largest of the design's aspect
// that fits the desktop with room for its frame (16 px across, 64 px down).
const WindowedCase kWindowedCases[] = {
    {"FullHdDesktopTakes1600x900", {Mode(1920, 1080), Mode(1600, 900), Mode(1280, 720)}, 1920, 1080, 1600, 900, true},
    {"DesktopSizeItselfNeverQualifies", {Mode(1920, 1080)}, 1920, 1080, 1807, 1015, false},
    {"LargestQualifyingFirst", {Mode(1280, 720), Mode(1600, 900), Mode(1366, 768)}, 1920, 1080, 1600, 900, true},
    {"OnlyFourThree", {Mode(1600, 1200), Mode(1024, 768), Mode(800, 600)}, 1600, 1200, 1584, 890, false},
    {"No32BitMode", {Mode(1600, 900, SDL_PIXELFORMAT_RGB565)}, 1920, 1080, 1807, 1015, false},
    {"Argb8888Counts", {Mode(1600, 900, SDL_PIXELFORMAT_ARGB8888)}, 1920, 1080, 1600, 900, true},
    {"NearlyWideIsCloseEnough", {Mode(1360, 768)}, 1920, 1080, 1360, 768, true},
    {"SixteenTenIsTooNarrow", {Mode(1680, 1050)}, 1920, 1200, 1904, 1070, false},
    {"MustBeSmallerOnBothSides", {Mode(1600, 900)}, 1600, 1200, 1584, 890, false},
    {"NoModesAtAll", {}, 1920, 1080, 1807, 1015, false},
    {"LaptopListingOnlyItsOwnSize", {Mode(1366, 768)}, 1366, 768, 1252, 703, false},
    {"NetbookListingOnlyItsOwnSize", {Mode(1024, 600)}, 1024, 600, 953, 535, false},
    {"UnknownDesktop", {}, 0, 0, 1024, 576, false},
};

class WindowedSizeTest : public ::testing::TestWithParam<WindowedCase>
{
};

// A mode qualifies when it is 32-bit, close to the design's aspect and smaller than the desktop on
// both sides. Otherwise the frame's room comes off first and 1366:768 is fitted into the rest:
// 1920x1080 leaves 1904x1016, the height gives a width of 1807, and that width gives back a height
// of 1015, both rounded down. At 1600x1200 the width of 1584 is the limit and gives 890. An
// unknown desktop of 0x0 gets a fixed 1024x576.
TEST_P(WindowedSizeTest, PicksTheLargestFittingWideModeOrWindow)
{
    const WindowedCase& c = GetParam();
    // Starts as the wrong answer, so a flag that is never written fails the test.
    bool found = !c.expectFound;
    const WindowSize size = ChooseWindowedSize(BuildDisplayModeList(c.modes), c.desktopW, c.desktopH, &found);
    EXPECT_EQ(size.width, c.expectW);
    EXPECT_EQ(size.height, c.expectH);
    EXPECT_EQ(found, c.expectFound);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowedSizeTest, ::testing::ValuesIn(kWindowedCases),
                         [](const ::testing::TestParamInfo<WindowedCase>& info) {
                             return std::string(info.param.name);
                         });

// Five modes go in and three come out: the 16-bit one is dropped, and 1920x1080 and 1080x1920
// share the area 2073600, so one of them goes.
TEST(DisplayModeList, OrderedByAreaOnePerArea)
{
    const DisplayModeList list = BuildDisplayModeList(
        {Mode(800, 600), Mode(1920, 1080), Mode(1080, 1920), Mode(1024, 768, SDL_PIXELFORMAT_RGB565), Mode(1280, 720)});
    // Ends the test on a wrong size, as the lines below index the list.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].width, 1920u); // the first listed of the two with that area stays
    EXPECT_EQ(list[1].width, 1280u);
    EXPECT_EQ(list[2].width, 800u);
    EXPECT_FLOAT_EQ(list[2].aspect, 800.0f / 600.0f);
}

struct SetupCase
{
    const char* name;
    int desktopW, desktopH;
    int expectRealW, expectRealH, expectPortrait;
    bool logsPortrait;
    int expectWindowW, expectWindowH;
};

TEST(SetupResolution, RealSizeIsTheDesignSizeTurnedForPortrait)
{
    const SetupCase cases[] = {
        {"Landscape", 1920, 1080, 1366, 768, 0, false, 1807, 1015},
        {"SmallLandscape", 1024, 600, 1366, 768, 0, false, 953, 535},
        {"Portrait", 1080, 1920, 768, 1366, 1, true, 1064, 598},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataHome home;
        EngineGlobals& g = Globals();
        // SetupResolution takes the desktop size from these globals, so they must be set before it
        // runs.
        g.mWidthBeforeStart = c.desktopW;
        g.mHeightBeforeStart = c.desktopH;
        SetupResolution();
        // The desktop decides just the orientation here: 1024x600 still gets 1366x768, and a
        // desktop taller than it is wide swaps the two.
        EXPECT_EQ(g.mRealResolutionWidth, c.expectRealW);
        EXPECT_EQ(g.mRealResolutionHeight, c.expectRealH);
        EXPECT_EQ(g.mPortrait, c.expectPortrait);
        // No video subsystem here: no modes, so the largest wide window
        // that fits the desktop.
        EXPECT_EQ(g.mWindowedResolutionWidth, c.expectWindowW);
        EXPECT_EQ(g.mWindowedResolutionHeight, c.expectWindowH);
        // Before the window exists the windowed size is the window size.
        EXPECT_EQ(GetWindowWidth(), c.expectWindowW);
        EXPECT_EQ(GetWindowHeight(), c.expectWindowH);
        const std::string log = ReadTextFile(home.UserFolder() + "/log.txt");
        // Compares presence with expectation, so a landscape row also fails if the line is logged.
        EXPECT_EQ(log.find("portrait mode\n") != std::string::npos, c.logsPortrait) << log;
        const std::string real = "mRealResolutionWidth =  " + std::to_string(c.expectRealW) +
                                 "  mRealResolutionHeight = " + std::to_string(c.expectRealH) + "\n";
        EXPECT_NE(log.find(real), std::string::npos) << log;
        EXPECT_NE(log.find("ratio = 1366.0f / 768.0f\n"), std::string::npos) << log;
        // The globals outlive this test, so the portrait row must not leave its flag set for
        // others.
        g.mPortrait = 0;
    }
    EXPECT_EQ(GetDesignWidth(), 1366);
    EXPECT_EQ(GetDesignHeight(), 768);
}

} // namespace
