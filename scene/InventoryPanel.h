#pragma once
// The host's inventory panel: tool cells in two rows, which room hints query
// to point at a tool. A host that uses tools creates it; the scene layer
// reaches it through one pointer and checks it for null.
#include "engine/motion/BlinkValue.h"
#include "engine/draw/StaticImage.h"

#include <vector>

class TObject;
class TTool;

struct InventoryCell
{
    TTool* tool = nullptr; // not owned; null for an empty cell
    // Its position is the cell's centre.
    StaticImage image;
    // Makes the cell pulse.
    BlinkValue blink;
};

class InventoryPanel
{
public:
    // The cell shows the tool; a tool of kind 1 makes it pulse for ever,
    // anything else rests it at 1.0.
    void SetCellTool(InventoryCell& cell, TTool* tool);
    // Deals the tools into the rows: special tools into the second row, the
    // others into the first, from the first visible index (with scrollToEnd
    // the last tools are shown).
    void Layout(bool scrollToEnd);
    InventoryCell* FindCellOfTool(const TTool* tool);
    InventoryCell* FindCellOfKind3Tool();
    // The first-row cell index that shows the tool, scrolling the row when
    // needed; -1 when the tool is not in the panel or no cell can show it.
    int RevealTool(const TTool* tool);
    // The first complete tool of the panel that a hint target accepts: the
    // target's index and the tool's cell index in the selected row.
    bool FindPanelToolForTargets(const std::vector<TObject*>& targets, int& targetIndex, int& cellIndex);

    // The tools shown (the host's list, not owned).
    const std::vector<TTool*>* mTools = nullptr;
    std::vector<InventoryCell> mFirstRow;
    std::vector<InventoryCell> mSecondRow;
    int mFirstVisible = 0;
    int mVisibleCount = 0;
    // Cell indices given to hints count in the second row when set.
    bool mSecondRowSelected = false;
    int mBackX = 0;
    int mBackY = 0;
    int mBackWidth = 0;
    int mBackHeight = 0;

private:
    std::vector<TTool*> FirstRowTools() const;
    std::vector<TTool*> SecondRowTools() const;
};

// The panel in use (not owned), or null.
void SetInventoryPanel(InventoryPanel* panel);
InventoryPanel* GetInventoryPanel();
