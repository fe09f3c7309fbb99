// Where a window goes back to: its own place, moved as little as it takes
// to keep its window manager's frame inside the work area.
#include "engine/session/WindowPlace.h"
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
