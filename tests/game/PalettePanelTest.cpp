/*
 * Exercises the colour table's paging, clicking, dragging, completion and drawing without a game
 * around it. Build lays out the grid and connects the recording listener, and simulated presses
 * and releases then go straight to the grid. Pages are stacked downward one panel height apart, so
 * scrolling to page p leaves committedOffset at -p times the height. Scrolling moves over time, so
 * a test has to call Settle before it checks the offset or clicks on the new page.
 */
#include "PictureEnv.h"
#include "game/PalettePanel.h"

#include <gtest/gtest.h>

namespace {

// Keeps the reported indices in order of arrival, so the tests can check how often and in what
// sequence the grid calls back, and clear the lists between steps.
struct RecordingTableListener : TColorTableListener
{
    void OnColorSelected(int index) override { selected.push_back(index); }
    void OnColorComplete(int index) override { completed.push_back(index); }
    std::vector<int> selected;
    std::vector<int> completed;
};

class PalettePanelTest : public ::testing::Test
{
protected:
    // A panel at (600, 100) that holds 4 rows of 4 swatches of 48 pixels.
    void Build(int count, int panelHeight = 4 * 48 + 3 * 2)
    {
        std::vector<ColorRGBA> colors;
        for (int i = 0; i < count; ++i)
            colors.emplace_back(static_cast<float>(i % 5) / 4.0f, 0.5f, static_cast<float>(i % 3) / 2.0f, 1.0f);
        grid.SetPosition(600.0f, 100.0f, false);
        // Four columns 50 apart: 48 for the swatch and 2 for the gap. The default height, 4 * 48 +
        // 3 * 2 = 198, counts gaps just between the rows.
        grid.SetWidth(4 * 50);
        grid.SetHeight(panelHeight);
        grid.listener = &listener;
        grid.Build(colors, count);
    }
    // The centre of item i when its page is shown.
    WindowMouseEvent ItemCentre(int i) const
    {
        // Reads the item's place at the time of the call, so a centre taken before a scroll no
        // longer fits after it.
        const TColorsTableItem& item = grid.items[static_cast<size_t>(i)];
        WindowMouseEvent e;
        e.x = static_cast<int>(item.x + item.offsetX + item.width / 2);
        e.y = static_cast<int>(item.y + item.offsetY + item.height / 2);
        e.button = 1;
        return e;
    }
    // Press and release at the same point, with no drag between them. The result is that of
    // OnRelease: true when the click selected the swatch.
    bool ClickItem(int i)
    {
        const WindowMouseEvent e = ItemCentre(i);
        grid.OnPress(e);
        return grid.OnRelease(e);
    }
    // Thirty steps of 0.02 make 0.6 seconds, enough for a scroll to come to rest on its page.
    void Settle()
    {
        for (int i = 0; i < 30; ++i)
            grid.Update(0.02f);
    }

    // Declared before the grid, so it is constructed first and destroyed last.
    PictureEnv env;
    TColorsTableGrid grid;
    RecordingTableListener listener;
};


TEST_F(PalettePanelTest, PagesHoldFourRowsOfFour)
{
    Build(33);
    ASSERT_EQ(grid.items.size(), 33u);
    EXPECT_EQ(grid.itemWidth, 48);
    EXPECT_EQ(grid.rowsPerPage, 4);
    EXPECT_EQ(grid.pageCount, 3);
    EXPECT_EQ(grid.items[5].number, 5);
    // Every page starts at the panel's top, one panel height further down.
    EXPECT_FLOAT_EQ(grid.items[16].y, grid.items[0].y + grid.height);
    EXPECT_FLOAT_EQ(grid.items[32].y, grid.items[0].y + 2 * grid.height);
    // Item 5 is in the second row, 5 = 4 + 1, and so shares its column with item 1.
    EXPECT_FLOAT_EQ(grid.items[5].x, grid.items[1].x);
    EXPECT_FLOAT_EQ(grid.items[3].x, 600.0f + 3 * 50);

    // The edges of the page count: 16 fill one page, 17 need a second, and none give zero pages. A
    // panel too low for a swatch still holds one row, so 9 items at height 20 make pages of 4, 4
    // and 1.
    struct Case
    {
        int count, height, rows, pages;
    } cases[] = {{16, 198, 4, 1}, {17, 198, 4, 2}, {0, 198, 4, 0}, {9, 20, 1, 3}, {4, 0, 1, 1}};
    for (const Case& c : cases) {
        Build(c.count, c.height);
        EXPECT_EQ(grid.pageCount, c.pages) << c.count << " in " << c.height;
        if (c.count) {
            EXPECT_EQ(grid.rowsPerPage, c.rows) << c.count << " in " << c.height;
        }
    }
}

TEST_F(PalettePanelTest, ClickSelectsOnlyOpenColours)
{
    Build(6);
    EXPECT_TRUE(ClickItem(2));
    EXPECT_EQ(grid.SelectedIndex(), 2);
    EXPECT_EQ(listener.selected, std::vector<int>{2});
    EXPECT_FALSE(ClickItem(2)) << "the selected swatch";
    grid.items[3].complete = true;
    EXPECT_FALSE(ClickItem(3)) << "a complete swatch";
    EXPECT_TRUE(ClickItem(4));
    EXPECT_FALSE(grid.items[2].selected);
    EXPECT_EQ(listener.selected, (std::vector<int>{2, 4}));
    // Points in the gaps and outside the panel select nothing.
    WindowMouseEvent gap = ItemCentre(0);
    // The centre is at 624, so 25 more gives 649, between the first swatch's end at 648 and the
    // next one's start at 650.
    gap.x += 25;
    EXPECT_FALSE(grid.OnRelease(gap));
    WindowMouseEvent outside{10, 10, 10, 10, 1, 0};
    EXPECT_FALSE(grid.OnRelease(outside));
}

TEST_F(PalettePanelTest, ItemsOfOtherPagesCantBeClickedThroughThePanelEdge)
{
    Build(33);
    // Item 16 lies just below the panel on the next page.
    WindowMouseEvent below = ItemCentre(16);
    // Its centre is at 100 + 198 + 24 = 322, past the panel's lower edge at 298, so the release
    // must miss although an item lies there.
    EXPECT_FALSE(grid.OnRelease(below));
    EXPECT_EQ(grid.SelectedIndex(), -1);
    grid.ScrollPages(1);
    Settle();
    EXPECT_FLOAT_EQ(grid.committedOffset, -grid.height);
    EXPECT_TRUE(ClickItem(16));
    EXPECT_EQ(grid.SelectedIndex(), 16);
    // Requests past either end are clamped: 1 + 5 stops at the last page, 2, and 2 - 9 stops at 0.
    grid.ScrollPages(5);
    Settle();
    EXPECT_EQ(grid.currentPage, 2);
    grid.ScrollPages(-9);
    Settle();
    EXPECT_EQ(grid.currentPage, 0);
    EXPECT_FLOAT_EQ(grid.committedOffset, 0.0f);
}

TEST_F(PalettePanelTest, DraggingScrollsAndNeverSelects)
{
    Build(33);
    // Each case starts from the page the one before it ended on, so their order matters: +120 goes
    // from 0 to 1, +250 from 1 to 2, -120 back to 1. A downward drag leads to later pages, and
    // ±999 stops at the first or last.
    struct Case
    {
        int dy; // pointer movement, downward positive
        int page;
    } cases[] = {{+10, 0}, {+120, 1}, {+250, 2}, {-120, 1}, {-999, 0}, {+999, 2}};
    for (const Case& c : cases) {
        const int page = grid.currentPage;
        WindowMouseEvent e = ItemCentre(page * 16);
        grid.OnPress(e);
        e.y += c.dy;
        grid.DragTo(e.y);
        // Even the 10 pixel drag, which ends inside the swatch where it began, must not count as a
        // click.
        EXPECT_FALSE(grid.OnRelease(e));
        Settle();
        EXPECT_EQ(grid.currentPage, c.page) << c.dy;
        EXPECT_FLOAT_EQ(grid.committedOffset, -grid.height * static_cast<float>(c.page));
    }
    EXPECT_TRUE(listener.selected.empty());
}

TEST_F(PalettePanelTest, CompletingTheSelectedColourMovesTheSelectionOn)
{
    Build(4);
    ClickItem(1);
    listener.selected.clear();
    // The flags are in item order. Completing selected item 1 reports it and moves the selection
    // to 2, the next open one.
    grid.MarkComplete({false, true, false, false});
    EXPECT_EQ(listener.completed, std::vector<int>{1});
    EXPECT_EQ(listener.selected, std::vector<int>{2});
    EXPECT_EQ(grid.SelectedIndex(), 2);
    EXPECT_TRUE(grid.items[1].complete);

    // Wraps to the first open colour from the start.
    ClickItem(3);
    listener.selected.clear();
    // Nothing follows item 3, so the search starts over and finds item 0 still open.
    grid.MarkComplete({false, true, false, true});
    EXPECT_EQ(listener.selected, std::vector<int>{0});

    // The last open colour: reported, nothing new selected.
    grid.MarkComplete({true, true, true, true});
    // The lists are cleared between two identical calls, so the check below is about repeating a
    // fully complete state: it must select nothing.
    listener.completed.clear();
    listener.selected.clear();
    grid.MarkComplete({true, true, true, true});
    EXPECT_TRUE(listener.selected.empty());
    EXPECT_EQ(grid.NextFreeColor(0), -1);
}

TEST_F(PalettePanelTest, NumberColourStandsOutAgainstTheSwatch)
{
    // Black or white digits, whichever has the higher contrast: bright
    // yellows and greens take black, deep blues white.
    struct Case
    {
        // The change from white to black digits lies below half brightness: grey 0.3 takes white
        // and grey 0.5 black. Pure red takes black as well, so a plain average of the channels
        // would not give this table.
        ColorRGBA color;
        bool blackNumber;
    } cases[] = {{{1, 1, 1, 1}, true},          {{0, 0, 0, 1}, false},         {{1, 0, 0, 1}, true},
                 {{1, 1, 0, 1}, true},          {{0, 1, 0, 1}, true},          {{0, 0, 1, 1}, false},
                 {{1, 0.2f, 0.2f, 1}, true},    {{0.2f, 0.4f, 0.6f, 1}, false}, {{0.5f, 0.5f, 0.5f, 1}, true},
                 {{0.3f, 0.3f, 0.3f, 1}, false}, {{0.0f, 0.7f, 0.7f, 1}, true}, {{0.5f, 0.0f, 0.5f, 1}, false}};
    for (const Case& c : cases) {
        TColorsTableItem item;
        item.SetColor(c.color);
        EXPECT_EQ(item.numberColor.r, c.blackNumber ? 0.0f : 1.0f) << c.color.r << "," << c.color.g << "," << c.color.b;
    }
}

TEST_F(PalettePanelTest, DrawsSwatchesInTheirColoursInsideThePanel)
{
    // Twenty colours put 16 on the first page and 4 on the next. Item 0 is the only blue one, so a
    // mix-up in the order would show at the first sample.
    std::vector<ColorRGBA> colors(20, ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f));
    colors[0] = ColorRGBA(0.0f, 0.0f, 1.0f, 1.0f);
    grid.SetPosition(600.0f, 100.0f, false);
    grid.SetWidth(200);
    grid.SetHeight(198);
    grid.Build(colors, 20);
    env.Clear(0, 0, 0);
    grid.Draw(1.0f);
    // The pixels are read back after the draw and before At samples them.
    env.ReadBack();
    const Rgba8 corner = env.At(600 + 8, 100 + 8);
    EXPECT_EQ(corner.b, 255);
    EXPECT_EQ(corner.r, 0);
    const Rgba8 second = env.At(650 + 8, 100 + 8);
    EXPECT_EQ(second.r, 255);
    // Item 16 (next page) lies below the panel and is clipped away.
    const Rgba8 below = env.At(600 + 8, 100 + 198 + 8);
    // Rules out just the swatch's pure red, since item 16 would begin at 298 and cover this point
    // if it were not clipped.
    EXPECT_FALSE(below.r == 255 && below.g == 0);
}

} // namespace
