// Where a window goes back to: its own place, moved as little as it takes
// to keep its window manager's frame inside the work area.
#include "engine/display/WindowPlace.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <ostream>

// Found by GoogleTest's comparisons beside the box (its own namespace).
static void PrintTo(const ScreenBox& box, std::ostream* os)
{
    *os << box.width << "x" << box.height << " at " << box.x << "," << box.y;
}

static bool operator==(const ScreenBox& a, const ScreenBox& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

namespace {

// The frame fluxbox puts around a window: a title bar of 20 pixels, a
// border of one.
constexpr FrameEdges kTitled{1, 1, 20, 1};
// A 1366 x 768 screen less a 20-pixel panel along its bottom.
constexpr ScreenBox kAboveBottomPanel{0, 0, 1366, 748};
// The same screen less a 39-pixel panel along its top.
constexpr ScreenBox kBelowTopPanel{0, 39, 1366, 729};

struct PlaceCase
{
    const char* label;
    WindowPlace place;
    ScreenBox workArea;
    ScreenBox want;
};

void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.label;
}

const PlaceCase kPlaceCases[] = {
    {"inside stays", {{57, 32, 1252, 703}, kTitled}, kAboveBottomPanel, {57, 32, 1252, 703}},
    // Its frame's lower border would be under the panel: up by that much.
    {"under a bottom panel moves up", {{58, 52, 1252, 703}, kTitled}, kAboveBottomPanel, {58, 44, 1252, 703}},
    // Its title bar would be under the panel: down by that much.
    {"under a top panel moves down", {{57, 32, 1252, 703}, kTitled}, kBelowTopPanel, {57, 59, 1252, 703}},
    {"beyond the right moves left", {{200, 100, 1252, 600}, kTitled}, kAboveBottomPanel, {113, 100, 1252, 600}},
    {"beyond the left moves right", {{-40, 100, 800, 600}, kTitled}, kAboveBottomPanel, {1, 100, 800, 600}},
    {"title above the screen moves down", {{300, 5, 800, 600}, kTitled}, kAboveBottomPanel, {300, 20, 800, 600}},
    // A frame larger than the work area keeps its top left corner in it.
    {"larger than the work area", {{30, 30, 1366, 768}, kTitled}, kAboveBottomPanel, {1, 20, 1366, 768}},
    {"without a frame", {{100, 200, 1252, 703}, {}}, kAboveBottomPanel, {100, 45, 1252, 703}},
    {"unknown work area leaves it", {{58, 52, 1252, 703}, kTitled}, {}, {58, 52, 1252, 703}},
};

class WindowPlaceTest : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(WindowPlaceTest, KeepsTheFrameInTheWorkArea)
{
    const PlaceCase& c = GetParam();
    EXPECT_EQ(PlaceInWorkArea(c.place, c.workArea), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowPlaceTest, ::testing::ValuesIn(kPlaceCases), LabelName<PlaceCase>);

} // namespace

namespace {

// A frame with a title bar of 31 pixels and borders of six (ctwm's).
constexpr FrameEdges kTwmLike{6, 6, 31, 6};
constexpr ScreenBox kScreen{0, 0, 1366, 768};

struct AimCase
{
    const char* label;
    WindowAim aim;
    FrameEdges frame;
    ScreenBox want;
};

void PrintTo(const AimCase& c, std::ostream* os)
{
    *os << c.label;
}

const AimCase kAimCases[] = {
    // The frame, 1264 x 740, centred on the screen: 51 to the left, 14
    // above; the window inside it.
    {"centred with its frame", {{0, 0, 1252, 703}, true, kScreen}, kTwmLike, {57, 45, 1252, 703}},
    {"centred without a frame", {{0, 0, 1252, 703}, true, kScreen}, {}, {57, 32, 1252, 703}},
    {"centred above a panel", {{0, 0, 1252, 703}, true, kAboveBottomPanel}, kTitled, {57, 32, 1252, 703}},
    // An odd difference leaves the extra pixel after the frame.
    {"centred, odd room", {{0, 0, 1251, 702}, true, kScreen}, {}, {57, 33, 1251, 702}},
    {"where it was", {{60, 40, 1252, 703}, false, kScreen}, kTwmLike, {60, 40, 1252, 703}},
    {"where it was, kept on the screen", {{60, 60, 1252, 703}, false, kScreen}, kTwmLike, {60, 59, 1252, 703}},
    {"centred, the work area unknown", {{10, 20, 1252, 703}, true, {}}, kTwmLike, {10, 20, 1252, 703}},
};

class WindowAimTest : public ::testing::TestWithParam<AimCase>
{
};

TEST_P(WindowAimTest, PutsTheFrameWhereTheAimSays)
{
    const AimCase& c = GetParam();
    EXPECT_EQ(AimedArea(c.aim, c.frame), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowAimTest, ::testing::ValuesIn(kAimCases), LabelName<AimCase>);

struct CorrectionCase
{
    const char* label;
    ScreenBox wanted;
    ScreenBox asked;
    ScreenBox got;
    ScreenBox want;
};

void PrintTo(const CorrectionCase& c, std::ostream* os)
{
    *os << c.label;
}

const CorrectionCase kCorrectionCases[] = {
    // The frame's corner put where the window asked to be (9wm's border of
    // four): asked again that much up and to the left.
    {"frame corner at the place", {61, 36, 1252, 703}, {61, 36, 1252, 703}, {65, 40, 1252, 703}, {57, 32, 1252, 703}},
    // Full screen under a frame of eight: the window's corner off the screen.
    {"full screen in a frame", {0, 0, 1366, 768}, {0, 0, 1366, 768}, {8, 8, 1366, 768}, {-8, -8, 1366, 768}},
    // Asked for one place, then wanted at another (its frame known only
    // once it was framed): the same difference from the new one.
    {"wanted anew with the frame", {57, 45, 1252, 703}, {57, 32, 1252, 703}, {63, 63, 1252, 703}, {51, 14, 1252, 703}},
    {"where it was asked", {57, 45, 1252, 703}, {57, 45, 1252, 703}, {57, 45, 1252, 703}, {57, 45, 1252, 703}},
};

class WindowCorrectionTest : public ::testing::TestWithParam<CorrectionCase>
{
};

TEST_P(WindowCorrectionTest, AsksAgainByTheDifference)
{
    const CorrectionCase& c = GetParam();
    EXPECT_EQ(CorrectedAsk(c.wanted, c.asked, c.got), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowCorrectionTest, ::testing::ValuesIn(kCorrectionCases),
                         LabelName<CorrectionCase>);

} // namespace
