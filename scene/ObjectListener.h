/*
 * Declares a callback interface with no data of its own, so any state belongs to the classes that
 * override it. The objects, tools and lists a call concerns arrive as arguments, by pointer or
 * const reference. The bool operations hand an answer back to the caller, while the void ones give
 * no sign of whether they were handled. An implementer overrides just the calls it cares about.
 */
#pragma once
// How scene objects report to their game space. Every operation does nothing
// unless overridden; the bool ones answer false.
#include "scene/SceneTypes.h"

// Forward declarations are enough because both types are passed by pointer here; an override that
// looks inside them must include their full definitions.
class TObject;
class TTool;

class TObjectListener
{
public:
    // Virtual so that deleting an implementer through a TObjectListener pointer runs the derived
    // destructor.
    virtual ~TObjectListener() = default;

    virtual bool OnNamedEvent(const std::string& text, int value) { (void)text; (void)value; return false; }
    virtual bool OnToolUseDone(const std::vector<TToolUse>& result, TObject* object, float delay)
    {
        (void)result; (void)object; (void)delay;
        return false;
    }
    virtual bool OnObjectToolApplied(TObject* object, TTool* tool, bool flag)
    {
        (void)object; (void)tool; (void)flag;
        return false;
    }
    virtual bool OnObjectClicked(TObject* object) { (void)object; return false; }
    virtual bool OnFlag(const TFlagEntry& entry, TObject* object) { (void)entry; (void)object; return false; }
    virtual bool RequestCommand(const std::string& a, const std::string& b, const std::string& c)
    {
        (void)a; (void)b; (void)c;
        return false;
    }
    // Carries no arguments, so an override has to find out for itself which flags differ.
    virtual bool OnFlagsChanged() { return false; }
    // The calls from here to HideObjects share one signature, so a handler written under the wrong
    // one of these names still compiles.
    virtual void UnlockObjects(const std::vector<TReactionTarget>& list) { (void)list; }
    virtual void LockObjects(const std::vector<TReactionTarget>& list) { (void)list; }
    virtual void ActivateObjects(const std::vector<TReactionTarget>& list) { (void)list; }
    virtual void DeactivateObjects(const std::vector<TReactionTarget>& list) { (void)list; }
    virtual void ShowObjects(const std::vector<TReactionTarget>& list) { (void)list; }
    virtual void HideObjects(const std::vector<TReactionTarget>& list) { (void)list; }
    virtual void ApplyEffList(const std::vector<TReactionTarget>& list, TObject* object) { (void)list; (void)object; }
    virtual void ApplyEffsList(const std::vector<TReactionTarget>& list, TObject* object) { (void)list; (void)object; }
    virtual void ForwardEvent() {}
    virtual void AddTasks(const std::vector<std::string>& list, TObject* object) { (void)list; (void)object; }
    virtual void RemoveTasks(const std::vector<std::string>& list, TObject* object) { (void)list; (void)object; }
    virtual void AddObjects(const TNameList& list, bool b) { (void)list; (void)b; }
    virtual void RemoveObjects(const TNameList& list, bool b) { (void)list; (void)b; }
    virtual void ChangeObjects(const TNameList& list, bool b) { (void)list; (void)b; }
    virtual void ObjectNoticeA(int a) { (void)a; }
    virtual void OnObjectHoverEnter(TObject* object, const TMouseRecord& mouse) { (void)object; (void)mouse; }
    virtual void OnObjectHoverLeave(TObject* object, const TMouseRecord& mouse) { (void)object; (void)mouse; }
    virtual void OnObjectHover(TObject* object, const TMouseRecord& mouse) { (void)object; (void)mouse; }
    virtual void OnObjectPressed(TObject* object, const TMouseRecord& mouse) { (void)object; (void)mouse; }
    virtual void OnObjectReleased(TObject* object, const TMouseRecord& mouse) { (void)object; (void)mouse; }
    virtual void ObjectNoticeB(int a) { (void)a; }
};
