/*
 * Works out where the held ghost catcher's lens lies, from the inventory cell that shows the tool,
 * and tests it against an object's rectangle. TakesToolView picks the two kinds concerned;
 * ToolViewStep then hands over the lens and updates the object, or takes the lens away and skips
 * the update. No state is kept here between calls.
 */
#include "scene/RoomToolView.h"

#include "scene/GameSpace.h"
#include "scene/GameSpaceRegistry.h"
#include "scene/GhostCatcherTool.h"
#include "scene/InventoryPanel.h"
#include "scene/ToolView.h"
#include "scene/objects/GhostObject.h"

#include <algorithm>

namespace {

// The catcher's view rectangle over the scene; false when no panel cell
// shows the tool.
bool ViewRect(const TGhostCatcherTool& tool, bool ghost, float out[4])
{
    InventoryPanel* panel = GetInventoryPanel();
    if (!panel || !GetGameSpaceRegistry())
        return false;
    // A ghost is matched with the cell of the kind 3 tool, the other kind with the cell of the
    // held tool itself.
    const InventoryCell* cell = ghost ? panel->FindCellOfKind3Tool() : panel->FindCellOfTool(&tool);
    if (!cell)
        return false;
    const TexturePtr lens = tool.ViewImage().GetTexture();
    if (lens.IsEmpty())
        return false;
    const int w = lens->Width();
    const int h = lens->Height();
    const ToolPoint hand = tool.GetHandPoint();
    const float cx = cell->image.x;
    const float cy = cell->image.y;
    // A hand point of 0, 0 counts as not given and centres the lens on the cell. A 100 by 80 lens
    // at cell 400, 300 starts at 350, 260; with hand 20, 10 it starts at 380, 290.
    const bool noHand = hand.x == 0 && hand.y == 0;
    out[0] = cx - static_cast<float>(noHand ? w / 2 : hand.x);
    out[1] = cy - static_cast<float>(noHand ? h / 2 : hand.y);
    out[2] = static_cast<float>(w);
    out[3] = static_cast<float>(h);
    return true;
}

// Rectangles that only touch do not overlap.
bool Overlap(const float a[4], const float b[4])
{
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

} // namespace

bool TakesToolView(const TObject& object)
{
    return object.GetKind() == TGhostObject::kKind || object.GetKind() == TInfraredObject::kKind;
}

void ToolViewStep(TGameSpace& space, TObject& object, float dt)
{
    auto* target = dynamic_cast<TToolViewTarget*>(&object);
    if (!target)
        return;
    const auto* tool = dynamic_cast<const TGhostCatcherTool*>(space.mHeldTool);
    float view[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    object.GetRect(rect);
    if (tool && ViewRect(*tool, object.GetKind() == TGhostObject::kKind, view) && Overlap(view, rect)) {
        // Where the object's top-left texel falls in the lens.
        const int offsetX = static_cast<int>(rect[0] - view[0]);
        const int offsetY = static_cast<int>(rect[1] - view[1]);
        target->SetToolView(offsetX, offsetY, tool->ViewImage().GetTexture(), view);
        // The lens is set first, so this update already works with the current offset.
        object.Update(dt);
        target->SetInLens(true);
        return;
    }
    target->ClearToolView();
    target->SetInLens(false);
}
