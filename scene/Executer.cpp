/*
 * Implements the reactions of scene objects to clicks and tools, chooses their hint texts, and
 * keeps the registry that finds these reactions by name. The base class accepts tools and presses
 * and answers false to the other events, so a kind overrides just what it reacts to. Progress such
 * as click counters and the hint step lives in the object, because one executer instance serves
 * many objects. RegisterExecuters fills the registry and installs the lookup; FreeExecuters undoes
 * both.
 */
#include "scene/Executer.h"

#include "engine/files/Log.h"
#include "game/EffectHint.h"
#include "scene/ItemsList.h"
#include "scene/Object.h"
#include "scene/Room.h"
#include "scene/Tool.h"
#include "sound/SoundManager.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

bool TExecuter::AcceptsTool(TObject* object, const std::string& tool)
{
    static_cast<void>(object);
    static_cast<void>(tool);
    return true;
}

bool TExecuter::MayPress(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(object);
    static_cast<void>(mouse);
    return true;
}

bool TExecuter::OnClick(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(object);
    static_cast<void>(mouse);
    return false;
}

bool TExecuter::OnTool(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(object);
    static_cast<void>(mouse);
    return false;
}

bool TExecuter::Exec5(int a, int b)
{
    static_cast<void>(a);
    static_cast<void>(b);
    return false;
}

bool TExecuter::OnMouseMove(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(object);
    static_cast<void>(mouse);
    return false;
}

bool TExecuter::OnMouseUp(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(object);
    static_cast<void>(mouse);
    return false;
}

void TExecuter::Update(TObject* object, float dt)
{
    static_cast<void>(object);
    static_cast<void>(dt);
}

namespace {

// Null when the object has no owner or its owner is not a room, so callers check before using it.
TRoom* RoomOf(const TObject* object)
{
    return dynamic_cast<TRoom*>(object->mOwner);
}

// The room's current item list and the index of the item the object makes
// in it; -1 without a list or such an item.
int ItemOfObject(TRoom* room, const TObject* object, ItemsList*& list)
{
    list = room ? room->GetCurrentList() : nullptr;
    return list ? list->FindItemContaining(object) : -1;
}

// Removes the room's hint when it points at the object.
void DropRoomHint(TRoom* room, const TObject* object)
{
    if (!room)
        return;
    // Looks at effect slot 0 alone. The cast gives null for an empty slot or another kind of
    // effect, and a hint for a different object stays.
    const EffectHint* hint = dynamic_cast<const EffectHint*>(room->mEffects[0].get());
    if (hint && hint->context == object)
        room->mEffects[0].reset();
}

// The object has been found: no presses left, hidden, hint gone.
void TakeFound(TObject* object, TRoom* room)
{
    object->MarkAllClicksUsed();
    object->SetVisible(false);
    DropRoomHint(room, object);
}

} // namespace

// Answers true on every path, so a click that changes nothing still counts as handled. The
// active-item test comes before the lock test: a locked object that is no active item is reported
// as missed, while a locked active item reports nothing.
bool TXOExecuter::OnClick(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(mouse);
    TRoom* room = RoomOf(object);
    ItemsList* list = nullptr;
    const int item = ItemOfObject(room, object, list);
    if (!list)
        return true;
    // A list was found only through a room, so room can't be null from here on.
    if (item < 0 || !list->IsItemActive(item)) {
        if (room->mSceneListener)
            room->mSceneListener->OnItemMissed(object, room);
        return true;
    }
    if (object->IsLocked())
        return true;
    // The object is used up and hidden before the listener is called, so OnItemFound sees the
    // finished state.
    object->MarkAllClicksUsed();
    TSoundManager::Instance()->PlaySound("ho_item_found");
    object->SetVisible(false);
    DropRoomHint(room, object);
    if (room->mSceneListener)
        room->mSceneListener->OnItemFound(object, room);
    return true;
}

bool TXOMissExecuter::OnClick(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(mouse);
    TRoom* room = RoomOf(object);
    if (room && room->mSceneListener)
        room->mSceneListener->OnItemMissed(object, room);
    return true;
}

// Needs no item list, and the object is used up and hidden even without a room; then there is just
// nobody to tell.
bool TXODoubleScoresExecuter::OnClick(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(mouse);
    if (object->IsLocked())
        return true;
    object->MarkAllClicksUsed();
    object->SetVisible(false);
    TRoom* room = RoomOf(object);
    if (room) {
        DropRoomHint(room, object);
        if (room->mSceneListener)
            room->mSceneListener->OnItemFound(object, room);
    }
    return true;
}

bool TIteractionExecuter::OnClick(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(mouse);
    TRoom* room = RoomOf(object);
    ItemsList* list = nullptr;
    const int item = ItemOfObject(room, object, list);
    // The item must be in the current list but need not be active, unlike in TXOExecuter; a click
    // that fails the test is swallowed without a miss.
    if (!list || item < 0 || object->IsLocked())
        return true;
    TakeFound(object, room);
    if (room->mSceneListener)
        room->mSceneListener->OnItemInteraction(object, room);
    return true;
}

bool TGiveTool::OnClick(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(mouse);
    if (!object->MarkToolUseDone(object->mClickCounter, object->mToolUses))
        return true;
    // Tested after the tool use is marked, so the object stays on screen until its last click has
    // been used.
    if (object->AllClicksUsed() && object->mHideAfterTakingTool)
        object->visible = false;
    return true;
}

bool TGiveToolAfterTool::OnTool(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(mouse);
    // Holds the counter at the last step before the freeze count: with a freeze of 3, a counter of
    // 5 becomes 2. This must precede the marking, which takes the counter as its step.
    if (object->mToolClickCounter > object->mToolClickFreeze - 1)
        object->mToolClickCounter = object->mToolClickFreeze - 1;
    object->MarkToolUseDone(object->mToolClickCounter, object->mToolUses);
    if (object->mHideAfterTakingTool)
        object->visible = false;
    return true;
}

// Clicks and tools share the mToolUses entries but advance by separate counters. The result of the
// marking is passed on, so false reaches the caller when it fails.
bool TToolToolExecuter::OnClick(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(mouse);
    return object->MarkToolUseDone(object->mClickCounter, object->mToolUses);
}

bool TToolToolExecuter::OnTool(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(mouse);
    return object->MarkToolUseDone(object->mToolClickCounter, object->mToolUses);
}

// Works down a fixed priority: wrong tool, lock, tool hint, own hints, parent's hints. The first
// case that applies ends the search even if it has no text, so out may stay empty.
void THintExecuter::GetText(std::string& out, TObject* object, const TMouseRecord& mouse)
{
    out.clear();
    if (object->mWrongTool) {
        // Without a held tool the name is empty, so only a record with an empty tool name can
        // match. Records without hints are passed over, which also keeps the modulo below from
        // dividing by zero.
        const std::string held = mouse.tool ? mouse.tool->GetName() : std::string();
        for (const THintToolRecord& record : object->mHintToolRecords) {
            if (record.tool == held && !record.hints.empty()) {
                out = record.hints[static_cast<size_t>(std::rand()) % record.hints.size()];
                return;
            }
        }
        out = object->GetWrongToolReaction(mouse.tool);
        return;
    }
    // A held tool that is not wrong gets no hint at all.
    if (mouse.tool)
        return;
    if (object->IsLocked()) {
        if (!object->mHintsLocked.empty())
            out = object->mHintsLocked.front();
        return;
    }
    if (!object->mHintTools.empty() && !object->mToolApplied) {
        out = object->mHintTools.front();
        return;
    }
    const std::vector<std::string>& hints = object->mHints;
    if (hints.empty()) {
        // Climbs through the parent's own GetText, level by level, while each object on the way
        // has no hints and allows it.
        if (object->mParentHint && object->mParent)
            object->mParent->GetText(out, mouse);
        return;
    }
    // The first text once, then the others in turn: A, B, C, B, C, ...
    const int n = static_cast<int>(hints.size());
    // A reference into the object, so the position survives between calls.
    int& step = object->mHintStep;
    if (step <= 0) {
        out = hints.front();
        step = 1;
        return;
    }
    // Must come before the rotation, where a single hint would give index 1, past the end.
    if (n == 1) {
        out = hints.front();
        return;
    }
    // With three hints, step 1 gives B and sets step 2; step 2 gives C and wraps to 0, which
    // becomes 1. Index 0 is skipped so that A isn't repeated.
    int index = step % n;
    if (index == 0)
        index = 1;
    out = hints[static_cast<size_t>(index)];
    step = (step + 1) % n;
    if (step == 0)
        step = 1;
}

namespace {

using ExecuterMaker = std::unique_ptr<TExecuter> (*)();

template <class T> std::unique_ptr<TExecuter> Make()
{
    return std::make_unique<T>();
}

// The kinds, in the order they are registered.
const std::pair<const char*, ExecuterMaker> kExecuterTable[] = {
    {"xo", &Make<TXOExecuter>},
    {"xomiss", &Make<TXOMissExecuter>},
    {"xodouble", &Make<TXODoubleScoresExecuter>},
    {"tool", &Make<TGiveTool>},
    {"toolaftertool", &Make<TGiveToolAfterTool>},
    {"tooltool", &Make<TToolToolExecuter>},
    {"hint", &Make<THintExecuter>},
    {"iteraction", &Make<TIteractionExecuter>},
};

// A function-local static, built on the first call, so it is ready whenever it is first needed.
std::map<std::string, std::unique_ptr<TExecuter>>& Registry()
{
    static std::map<std::string, std::unique_ptr<TExecuter>> registry;
    return registry;
}

} // namespace

void RegisterExecuters()
{
    auto& registry = Registry();
    // Filled only when empty, so existing executers and pointers to them stay valid; the lookup is
    // set on each call, which also restores it after FreeExecuters.
    if (registry.empty()) {
        for (const auto& entry : kExecuterTable)
            registry.emplace(entry.first, entry.second());
    }
    SetExecuterLookup(&FindRegisteredExecuter);
}

void FreeExecuters()
{
    // Removed before the executers are deleted, so the lookup is gone before the registry empties.
    // Pointers obtained earlier dangle afterwards.
    SetExecuterLookup(nullptr);
    Registry().clear();
}

TExecuter* FindRegisteredExecuter(const std::string& name)
{
    auto& registry = Registry();
    const auto it = registry.find(name);
    if (it == registry.end()) {
        TLog::Instance()->Printf("Wrong executer %s", name.c_str());
        return nullptr;
    }
    // The registry keeps ownership; callers must not delete the executer.
    return it->second.get();
}

// The map sorts its keys, so the names come alphabetically, "hint" first and "xomiss" last, not in
// table order.
std::vector<std::string> RegisteredExecuterNames()
{
    std::vector<std::string> names;
    for (const auto& entry : Registry())
        names.push_back(entry.first);
    return names;
}
