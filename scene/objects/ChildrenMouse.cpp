/*
 * Passes mouse events and drop queries from an object down to its children, with the object's own
 * answer as the fallback for the three mouse calls.
 */
#include "scene/objects/ChildrenMouse.h"

bool ChildrenMouseDown(TObject& object, const TMouseRecord& mouse)
{
    if (!object.visible)
        return false;
    // The qualified call runs the base handler directly, so an override of OnMouseDown can use
    // this function without calling itself endlessly. A true result is only kept: the children
    // still see the press.
    const bool own = object.TObject::OnMouseDown(mouse);
    const auto& children = object.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->OnMouseDown(mouse))
            return true;
    return own;
}

bool ChildrenMouseMove(TObject& object, const TMouseRecord& mouse, bool& claimed)
{
    if (!object.visible)
        return false;
    const bool own = object.TObject::OnMouseMove(mouse, claimed);
    const auto& children = object.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->OnMouseMove(mouse, claimed))
            return true;
    return own;
}

bool ChildrenMouseUp(TObject& object, const TMouseRecord& mouse)
{
    if (!object.visible)
        return false;
    const bool own = object.TObject::OnMouseUp(mouse);
    const auto& children = object.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->OnMouseUp(mouse))
            return true;
    return own;
}

bool ChildrenAcceptDrop(TObject& object, int arg)
{
    if (!object.visible)
        return false;
    const auto& children = object.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->AcceptsDrop(arg))
            return true;
    // The object's own AcceptsDrop is not asked, so one without children refuses.
    return false;
}
