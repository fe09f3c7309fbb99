// The inventory panel's rows: layout with scrolling, finding and revealing
// a tool's cell.
#include "scene/InventoryPanel.h"
#include "scene/Tool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a panel over generated tools named t1, t2 and so on, the special ones after the ordinary
// ones. The panel points at the fixture's own vector of raw pointers and owned keeps the tools
// alive, so a fixture must stay where it was built.
struct PanelFixture
{
    explicit PanelFixture(int firstRowTools, int specialTools = 0, int cells = 5)
    {
        // With 7 ordinary tools and 1 special one, indexes 0 to 6 become t1 to t7 and index 7
        // becomes the special t8.
        for (int i = 0; i < firstRowTools + specialTools; ++i) {
            owned.push_back(std::make_unique<TTool>());
            owned.back()->mName = "t" + std::to_string(i + 1);
            owned.back()->mSpecial = i >= firstRowTools;
            tools.push_back(owned.back().get());
        }
        panel.mTools = &tools;
        panel.mFirstRow.resize(static_cast<size_t>(cells));
        panel.mSecondRow.resize(2);
        panel.mVisibleCount = cells;
    }
    // Joins the row's tool names with spaces and writes "-" for an empty cell, so one comparison
    // covers both order and gaps.
    std::string FirstRow() const
    {
        std::string text;
        for (const InventoryCell& cell : panel.mFirstRow)
            text += (text.empty() ? "" : " ") + (cell.tool ? cell.tool->GetName() : std::string("-"));
        return text;
    }
    std::vector<std::unique_ptr<TTool>> owned;
    std::vector<TTool*> tools;
    InventoryPanel panel;
};

TEST(InventoryPanel, LayoutScrollsToTheEnd)
{
    PanelFixture f(7, 1);
    // Seven ordinary tools in five cells make 7 - 5 = 2 the first visible index.
    f.panel.Layout(true);
    EXPECT_EQ(f.panel.mFirstVisible, 2);
    EXPECT_EQ(f.FirstRow(), "t3 t4 t5 t6 t7");
    EXPECT_EQ(f.panel.mSecondRow[0].tool, f.tools[7]);
    EXPECT_EQ(f.panel.mSecondRow[1].tool, nullptr);
    PanelFixture few(2);
    // Here 2 - 5 would be negative, so the index is held at 0 and the spare cells stay empty.
    few.panel.Layout(true);
    EXPECT_EQ(few.panel.mFirstVisible, 0);
    EXPECT_EQ(few.FirstRow(), "t1 t2 - - -");
}

TEST(InventoryPanel, RevealToolScrollsTheFirstRow)
{
    PanelFixture f(7, 2);
    f.panel.Layout(true);
    // Index 4 less the first visible 2 gives position 2, with no scrolling needed.
    EXPECT_EQ(f.panel.RevealTool(f.tools[4]), 2);
    EXPECT_EQ(f.panel.RevealTool(f.tools[0]), 0);
    EXPECT_EQ(f.panel.mFirstVisible, 0);
    EXPECT_EQ(f.FirstRow(), "t1 t2 t3 t4 t5");
    // Index 6 is past the window 0 to 4, which moves just far enough to put t7 in the last cell.
    EXPECT_EQ(f.panel.RevealTool(f.tools[6]), 4);
    EXPECT_EQ(f.FirstRow(), "t3 t4 t5 t6 t7");
    // Special tools sit in the second row: the first row is not scrolled for
    // them, and positions never go below zero.
    EXPECT_EQ(f.panel.RevealTool(f.tools[8]), -1);
    EXPECT_EQ(f.panel.mFirstVisible, 2);
    TTool stranger;
    EXPECT_EQ(f.panel.RevealTool(&stranger), -1);
    EXPECT_EQ(f.panel.FindCellOfTool(f.tools[7]), &f.panel.mSecondRow[0]);
    // t1 is scrolled out of view here, and a tool without a cell gives null.
    EXPECT_EQ(f.panel.FindCellOfTool(f.tools[0]), nullptr);
}

TEST(InventoryPanel, PulsingCellsForToolsOfKindOne)
{
    class Pulsing : public TTool
    {
    public:
        int GetKind() const override { return 1; }
    };
    Pulsing pulsing;
    TTool plain;
    InventoryCell cell;
    InventoryPanel panel;
    panel.SetCellTool(cell, &pulsing);
    EXPECT_EQ(cell.blink.loops, -1);
    for (int i = 0; i < 30; ++i)
        cell.blink.Update(0.01f);
    EXPECT_GT(cell.blink.Value(), 1.0f);
    // The same cell is reused to show that the earlier tool's blinking doesn't carry over to the
    // next one.
    panel.SetCellTool(cell, &plain);
    for (int i = 0; i < 30; ++i)
        cell.blink.Update(0.01f);
    EXPECT_FLOAT_EQ(cell.blink.Value(), 1.0f);
}

} // namespace
