/*
 * Callback classes whose default bodies are empty, so an implementer overrides just the events it
 * needs and a caller may raise the others without asking. Data flows from the caller to the
 * listener through pointers and const references. Two calls can carry something back:
 * OnSpaceHidden through its return value and OnToolUsed through a reference. The casts to void
 * keep compilers quiet about unused parameters.
 */
#pragma once
// Interfaces around a game space: the sound player every space is, and the
// scene listener a host that embeds a room implements. Every operation does
// nothing unless overridden.
#include "scene/SceneTypes.h"

#include <string>

// Forward declarations are enough, because these types appear below only as pointers. An
// implementer that looks inside them needs their own headers.
class TGameSpace;
class TObject;
class TTool;

class TGameSoundPlayer
{
public:
    // Virtual, so that an implementer can be destroyed through a pointer to this base.
    virtual ~TGameSoundPlayer() = default;
    virtual void PlaySound(const std::string& id) { (void)id; }
    virtual void PlayRunSounds() {}
};

class TGameSpaceListener
{
public:
    virtual ~TGameSpaceListener() = default;
    virtual void UnusedA() {}
    virtual void UnusedB() {}
    virtual void OnMinigameClosed(TGameSpace* space) { (void)space; }
    virtual void OnSpaceFirstShown(TGameSpace* space) { (void)space; }
    virtual void OnSpaceShown(TGameSpace* space) { (void)space; }
    // The one notification with a result; a listener that doesn't override it answers 0.
    virtual int OnSpaceHidden(TGameSpace* space) { (void)space; return 0; }
    virtual void OnSpaceCompleted(TGameSpace* space) { (void)space; }
    // The six calls from here to UnlockObjects share one signature, so an override put under the
    // wrong name still compiles.
    virtual void ActivateObjects(const std::vector<TReactionTarget>& list) { (void)list; }
    virtual void DeactivateObjects(const std::vector<TReactionTarget>& list) { (void)list; }
    virtual void ShowObjects(const std::vector<TReactionTarget>& list) { (void)list; }
    virtual void HideObjects(const std::vector<TReactionTarget>& list) { (void)list; }
    virtual void LockObjects(const std::vector<TReactionTarget>& list) { (void)list; }
    virtual void UnlockObjects(const std::vector<TReactionTarget>& list) { (void)list; }
    virtual void OnAddTasks(const std::vector<std::string>& list) { (void)list; }
    virtual void OnRemoveTasks(const std::vector<std::string>& list) { (void)list; }
    // These three take a TNameList, not the target list of the calls above. Marking overrides with
    // "override" makes the compiler catch a mix-up of the two; otherwise a mismatched method would
    // merely hide this one and not be called through the base.
    virtual void AddObjects(const TNameList& list) { (void)list; }
    virtual void RemoveObjects(const TNameList& list) { (void)list; }
    virtual void ChangeObjects(const TNameList& list) { (void)list; }
    // OnEffList and OnEffsList differ by one letter and take the same arguments, so check which
    // one is meant when overriding or calling.
    virtual void OnEffList(const std::vector<TReactionTarget>& list, TObject* object) { (void)list; (void)object; }
    virtual void OnEffsList(const std::vector<TReactionTarget>& list, TObject* object) { (void)list; (void)object; }
    virtual void OnToolUseDone(const std::vector<TToolUse>& result, TObject* object, float delay)
    {
        (void)result; (void)object; (void)delay;
    }
    virtual void OnObjectHoverEnter(TObject* object, const TMouseRecord& mouse) { (void)object; (void)mouse; }
    virtual void OnObjectHoverLeave(TObject* object, const TMouseRecord& mouse) { (void)object; (void)mouse; }
    virtual void OnObjectHover(TObject* object, const TMouseRecord& mouse) { (void)object; (void)mouse; }
    virtual void OnObjectPressed(TObject* object, const TMouseRecord& mouse) { (void)object; (void)mouse; }
    // The room comes as a name and the space as a pointer; the two are separate arguments and
    // needn't denote the same thing.
    virtual void OnEnterRoom(const std::string& room, TGameSpace* space, bool flag)
    {
        (void)room; (void)space; (void)flag;
    }
    virtual void OnEnterRoomXo(const std::string& room, TGameSpace* space) { (void)room; (void)space; }
    virtual void OnItemFound(TObject* object, TGameSpace* room) { (void)object; (void)room; }
    virtual void OnItemMissed(TObject* object, TGameSpace* room) { (void)object; (void)room; }
    virtual void OnItemInteraction(TObject* object, TGameSpace* room) { (void)object; (void)room; }
    virtual void UnusedC() {}
    virtual void OnToolCountReport(int count) { (void)count; }
    virtual void OnToolApplied(TGameSpace* room, TObject* object, TTool* tool) { (void)room; (void)object; (void)tool; }
    // The default leaves answer as it was, so the caller must give it a value before the call and
    // reads that same value back if no override changes it.
    virtual void OnToolUsed(const std::string& tool, int hold, bool& answer) { (void)tool; (void)hold; (void)answer; }
    // A found item of an item list gives its tool (its tool-use entry).
    virtual void OnItemsListEvent(const TToolUse& use) { (void)use; }
    virtual void OnForwardedEvent() {}
    virtual void UnusedD() {}
    virtual void OnRoomNotify(int arg) { (void)arg; }
    virtual void OnRoomUpdate(TGameSpace* room) { (void)room; }
    // Every active item of the room's item list at this index was found and
    // the list's reactions applied.
    virtual void OnItemsListDone(int index) { (void)index; }
};
