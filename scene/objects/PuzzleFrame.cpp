/*
 * Mouse messages run through the frame's own TObject handling and then down the child list in
 * reverse, while drops go to the children alone. Each walk is guarded by the visible flag, so
 * hiding the frame cuts its children off as well.
 */
#include "scene/objects/PuzzleFrame.h"

bool TPuzzleFrame::OnMouseDown(const TMouseRecord& mouse)
{
    if (!visible)
        return false;
    // The frame's own result is held back instead of returned at once, so the children are offered
    // the press even when the frame took it.
    const bool own = TObject::OnMouseDown(mouse);
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
        if ((*it)->OnMouseDown(mouse))
            return true;
    return own;
}

bool TPuzzleFrame::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    if (!visible)
        return false;
    // The claimed flag is one variable shared by the whole walk: each child sees what the frame or
    // an earlier child left in it.
    const bool own = TObject::OnMouseMove(mouse, claimed);
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
        if ((*it)->OnMouseMove(mouse, claimed))
            return true;
    return own;
}

bool TPuzzleFrame::OnMouseUp(const TMouseRecord& mouse)
{
    if (!visible)
        return false;
    const bool own = TObject::OnMouseUp(mouse);
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
        if ((*it)->OnMouseUp(mouse))
            return true;
    return own;
}

bool TPuzzleFrame::AcceptsDrop(int arg)
{
    if (!visible)
        return false;
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
        if ((*it)->AcceptsDrop(arg))
            return true;
    return false;
}
