// TRoom: hints (a pointer at an object still to be used, or a back arrow when
// nothing is left) and the questions the map asks of rooms.
#include "scene/Room.h"

#include "game/EffectHint.h"
#include "scene/GameSpaceRegistry.h"
#include "scene/InventoryPanel.h"
#include "scene/Object.h"
#include "scene/Pocket.h"
#include "scene/SceneEffects.h"
#include "scene/Tool.h"
#include "sound/SoundManager.h"

#include <cstdlib>
#include <utility>

namespace {

// Fisher-Yates driven by the runtime's generator, so a seed repeats a hint.
void Shuffle(std::vector<TObject*>& list)
{
    for (size_t i = list.size(); i > 1; --i) {
        const size_t j = static_cast<size_t>(std::rand()) % i;
        std::swap(list[i - 1], list[j]);
    }
}

// The room a "room" link names, when it is registered and is a room.
TRoom* LinkedRoom(const TObject* object)
{
    if (object->mRoom.empty())
        return nullptr;
    return dynamic_cast<TRoom*>(FindGameSpace(object->mRoom));
}

// The inventory cell of a complete tool that the target accepts, or null.
InventoryCell* CellOfToolFor(TObject* target)
{
    InventoryPanel* panel = GetInventoryPanel();
    if (!panel || !panel->mTools || !target->HasTools())
        return nullptr;
    for (TTool* tool : *panel->mTools) {
        if (!tool || !tool->IsComplete() || !target->AcceptsTool(tool))
            continue;
        if (InventoryCell* cell = panel->FindCellOfTool(tool))
            return cell;
        const int index = panel->RevealTool(tool);
        if (index >= 0 && static_cast<size_t>(index) < panel->mFirstRow.size())
            return &panel->mFirstRow[static_cast<size_t>(index)];
    }
    return nullptr;
}

} // namespace

bool TRoom::ShowHint()
{
    mHintAsked = true;
    if (mOpenPocket)
        return mOpenPocket->ShowHint();
    std::vector<TObject*> targets;
    CollectHintTargets(targets);
    if (targets.empty()) {
        if (mCanShowBackHint)
            ShowBackHint();
        mHintRunning = false;
        return mCanShowBackHint;
    }
    for (std::unique_ptr<DrawObject>& effect : mEffects)
        effect.reset();
    Shuffle(targets);
    const size_t chosenIndex = static_cast<size_t>(std::rand()) % targets.size();
    TObject* chosen = targets[chosenIndex];
    std::vector<TObject*> toolTargets;
    FindToolTargets(targets, toolTargets);
    TObject* giver = chosenIndex < toolTargets.size() ? toolTargets[chosenIndex] : nullptr;
    const int dx = static_cast<int>(offsetX);
    const int dy = static_cast<int>(offsetY);
    int px = 0;
    int py = 0;
    if (giver) {
        giver->GetHintPoint(px, py);
        mEffects[1] = std::make_unique<EffectHint>(px + dx, py + dy, giver);
    } else if (InventoryCell* cell = CellOfToolFor(chosen)) {
        mEffects[2] = std::make_unique<EffectHint>(static_cast<int>(cell->image.x),
                                                   static_cast<int>(cell->image.y), chosen);
    }
    chosen->GetHintPoint(px, py);
    mHintX = px + dx;
    mHintY = py + dy;
    mEffects[0] = std::make_unique<EffectHint>(mHintX, mHintY, chosen);
    TSoundManager::Instance()->PlaySound("hint");
    TRoom* linked = LinkedRoom(chosen);
    mHintRunning = !(linked && linked->HasHintTargets());
    return true;
}

void TRoom::ShowBackHint()
{
    mEffects[0].reset();
    mEffects[1].reset();
    int px = mBackHintX;
    int py = mBackHintY;
    if (px == 0 && py == 0) {
        const InventoryPanel* panel = GetInventoryPanel();
        if (!panel)
            return;
        px = panel->mBackX + panel->mBackWidth / 2;
        py = panel->mBackY + panel->mBackHeight / 2;
    }
    mEffects[0] = std::make_unique<TEffectBackHint>(px, py, "textures/gui/backarrow", 6.0f);
    TSoundManager::Instance()->PlaySound("hint");
}

bool TRoom::HasHintTargets()
{
    if (mHintSearchGuard)
        return false;
    mHintSearchGuard = true;
    std::vector<TObject*> targets;
    CollectHintTargets(targets);
    mHintSearchGuard = false;
    return !targets.empty();
}

bool TRoom::HasPendingWork()
{
    // Rooms may name each other as connected; a room already being asked
    // answers no instead of asking round the circle for ever.
    if (mPendingWorkGuard)
        return false;
    mPendingWorkGuard = true;
    std::vector<TGameSpace*> connected;
    for (const std::string& name : mConnectedRooms) {
        if (TGameSpace* space = FindGameSpace(name))
            connected.push_back(space);
    }
    std::vector<TObject*> targets;
    CollectHintTargets(targets);
    bool pending = false;
    if (!targets.empty()) {
        for (const TObject* target : targets) {
            TRoom* linked = LinkedRoom(target);
            if (!linked || !linked->HasHintTargets()) {
                pending = true;
                break;
            }
        }
        for (size_t i = 0; !pending && i < connected.size(); ++i)
            pending = connected[i]->HasPendingWork();
    }
    mPendingWorkGuard = false;
    return pending;
}
