/*
 * Maps a list of tools onto two rows of cells: ordinary tools in a first row that scrolls, special
 * ones in a second row that doesn't. Layout refills both rows from the tool list and
 * mFirstVisible, so it has to run after either changes. The searches look at the cells as last
 * laid out, and RevealTool scrolls and lays out again when a tool is out of sight. A null tool
 * list counts as empty.
 */
#include "scene/InventoryPanel.h"

#include "scene/Object.h"
#include "scene/Tool.h"

#include <algorithm>

namespace {

InventoryPanel* gPanel = nullptr;

// Compares pointers, so a null tool matches the first empty cell.
int IndexOf(const std::vector<InventoryCell>& row, const TTool* tool)
{
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i].tool == tool)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

void InventoryPanel::SetCellTool(InventoryCell& cell, TTool* tool)
{
    cell.tool = tool;
    // Tools of kind 1 pulse between 1.0 and 1.1; other tools and empty cells get a still value.
    if (tool && tool->GetKind() == 1) {
        cell.blink.Start(1.0f, 1.05f, 1.1f, 0.5f, -1);
    } else {
        // Idle, as a new pulse, resting at 1.0.
        cell.blink = BlinkValue();
        cell.blink.tween.SetValue(1.0f);
    }
}

std::vector<TTool*> InventoryPanel::FirstRowTools() const
{
    std::vector<TTool*> row;
    if (mTools) {
        for (TTool* tool : *mTools) {
            if (tool && !tool->mSpecial)
                row.push_back(tool);
        }
    }
    return row;
}

std::vector<TTool*> InventoryPanel::SecondRowTools() const
{
    std::vector<TTool*> row;
    if (mTools) {
        for (TTool* tool : *mTools) {
            if (tool && tool->mSpecial)
                row.push_back(tool);
        }
    }
    return row;
}

void InventoryPanel::Layout(bool scrollToEnd)
{
    const std::vector<TTool*> first = FirstRowTools();
    const std::vector<TTool*> second = SecondRowTools();
    // With 10 ordinary tools and a visible count of 6, the first visible becomes 4, showing tools
    // 4 to 9. With 3 tools the difference is negative and is raised to 0.
    if (scrollToEnd)
        mFirstVisible = std::max(0, static_cast<int>(first.size()) - mVisibleCount);
    mFirstVisible = std::max(0, mFirstVisible);
    for (size_t i = 0; i < mFirstRow.size(); ++i) {
        const size_t t = static_cast<size_t>(mFirstVisible) + i;
        // Cells past the end of the list are emptied, so no cell keeps a tool that has left it.
        SetCellTool(mFirstRow[i], t < first.size() ? first[t] : nullptr);
    }
    for (size_t i = 0; i < mSecondRow.size(); ++i)
        SetCellTool(mSecondRow[i], i < second.size() ? second[i] : nullptr);
}

// The result points into a row's vector, so it lasts only until that vector is resized. Laying out
// again may put another tool in the same cell.
InventoryCell* InventoryPanel::FindCellOfTool(const TTool* tool)
{
    const int a = IndexOf(mFirstRow, tool);
    if (a >= 0)
        return &mFirstRow[static_cast<size_t>(a)];
    const int b = IndexOf(mSecondRow, tool);
    return b >= 0 ? &mSecondRow[static_cast<size_t>(b)] : nullptr;
}

InventoryCell* InventoryPanel::FindCellOfKind3Tool()
{
    for (std::vector<InventoryCell>* row : {&mFirstRow, &mSecondRow}) {
        for (InventoryCell& cell : *row) {
            if (cell.tool && cell.tool->GetKind() == TTool::kKindGhostCatcher)
                return &cell;
        }
    }
    return nullptr;
}

// Returns the tool's cell index in the first row, or -1. A special tool gives -1, even when the
// second row shows it.
int InventoryPanel::RevealTool(const TTool* tool)
{
    if (!tool || !mTools || std::find(mTools->begin(), mTools->end(), tool) == mTools->end())
        return -1;
    const int shown = IndexOf(mFirstRow, tool);
    if (shown >= 0)
        return shown;
    // Scrolling moves the first row only, so positions count among its tools.
    const std::vector<TTool*> first = FirstRowTools();
    const auto it = std::find(first.begin(), first.end(), tool);
    if (it == first.end() || mFirstRow.empty())
        return -1;
    const int position = static_cast<int>(it - first.begin());
    const int cells = static_cast<int>(mFirstRow.size());
    // Scrolling back puts the tool in the leftmost cell, hence index 0.
    if (position < mFirstVisible) {
        mFirstVisible = position;
        Layout(false);
        return 0;
    }
    // Scrolling forward puts it in the last cell: position 8 with 5 cells makes 4 the first
    // visible, and the tool lands at index 4.
    mFirstVisible = std::max(0, position - cells + 1);
    Layout(false);
    return IndexOf(mFirstRow, tool);
}

bool InventoryPanel::FindPanelToolForTargets(const std::vector<TObject*>& targets, int& targetIndex,
                                             int& cellIndex)
{
    if (!mTools)
        return false;
    // Tool order outranks target order: the first complete tool that some target accepts decides
    // the result, and later tools aren't tried. If nothing matches, both output arguments stay
    // untouched.
    for (TTool* tool : *mTools) {
        if (!tool || !tool->IsComplete())
            continue;
        for (size_t t = 0; t < targets.size(); ++t) {
            TObject* target = targets[t];
            if (!target || !target->HasTools() || !target->AcceptsTool(tool))
                continue;
            targetIndex = static_cast<int>(t);
            if (FindCellOfTool(tool)) {
                // The index counts in the selected row only. A tool shown in the other row gives
                // -1 and the answer false, though targetIndex has already been written.
                cellIndex = IndexOf(mSecondRowSelected ? mSecondRow : mFirstRow, tool);
                return cellIndex >= 0;
            }
            cellIndex = RevealTool(tool);
            return true;
        }
    }
    return false;
}

void SetInventoryPanel(InventoryPanel* panel)
{
    gPanel = panel;
}

InventoryPanel* GetInventoryPanel()
{
    return gPanel;
}
