/*
 * Passes mouse events from containers to their children and keeps the children's order and
 * settings in line with the container. Transparent kinds offer an event from the last child to the
 * first until one takes it; the mouse-events group gives it to all. The bring-to-top kind reorders
 * the child list itself, so it remembers the file's order and returns to it around saving and
 * loading. Groups copy hints and cursors down once in OnLoaded, and pass on later calls such as
 * Lock or SetVisible as they come.
 */
#include "scene/objects/ContainerObjects.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"

#include <algorithm>

namespace {

// Offers an event to the children from the last to the first; true at the
// first child that takes it.
template <class Offer>
bool OfferTopDown(const std::vector<std::unique_ptr<TObject>>& children, Offer offer)
{
    // The offer must not add or remove entries of this list, since that could invalidate the
    // iterator.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (offer(**it))
            return true;
    return false;
}

// Offers an event to every child, first to last; true when any took it.
template <class Offer>
bool OfferToAll(const std::vector<std::unique_ptr<TObject>>& children, Offer offer)
{
    bool taken = false;
    for (const auto& child : children)
        taken = offer(*child) || taken;
    return taken;
}

} // namespace

// ---- TTransparentObject ----------------------------------------------------

bool TTransparentObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (!visible)
        return false;
    const bool own = TObject::OnMouseDown(mouse);
    // The children are offered the press even when the frame took it itself, because own is only
    // looked at last.
    return OfferTopDown(mChildren, [&](TObject& c) { return c.OnMouseDown(mouse); }) || own;
}

bool TTransparentObject::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    if (!visible)
        return false;
    const bool own = TObject::OnMouseMove(mouse, claimed);
    // The same claimed flag goes from the frame to each child asked, so a child sees what was set
    // before its turn.
    return OfferTopDown(mChildren, [&](TObject& c) { return c.OnMouseMove(mouse, claimed); }) || own;
}

bool TTransparentObject::OnMouseUp(const TMouseRecord& mouse)
{
    if (!visible)
        return false;
    const bool own = TObject::OnMouseUp(mouse);
    return OfferTopDown(mChildren, [&](TObject& c) { return c.OnMouseUp(mouse); }) || own;
}

bool TTransparentObject::AcceptsDrop(int arg)
{
    if (!visible)
        return false;
    // The base isn't asked: the frame accepts a drop only through a child.
    return OfferTopDown(mChildren, [&](TObject& c) { return c.AcceptsDrop(arg); });
}

// ---- TBringToTopObject -----------------------------------------------------

bool TBringToTopObject::OnMouseDown(const TMouseRecord& mouse)
{
    // The base handles the press, but its answer is dropped; only a child that takes the press
    // makes this return true.
    TObject::OnMouseDown(mouse);
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        if (!(*it)->OnMouseDown(mouse))
            continue;
        // The pressed child goes last: drawn on top, offered presses first.
        auto pressed = std::prev(it.base());
        // With children A B C D and B pressed, the list becomes A C D B. The loop must end here,
        // as the entries have moved under its iterator.
        std::rotate(pressed, std::next(pressed), mChildren.end());
        return true;
    }
    return false;
}

void TBringToTopObject::OnLoaded()
{
    // Noted before any press can change the order. The pointers serve for comparison, so they may
    // outlive a removed child.
    mFileOrder.clear();
    for (const auto& child : mChildren)
        mFileOrder.push_back(child.get());
}

std::vector<TObject*> TBringToTopObject::FileOrder() const
{
    // If the file had A B C, B has gone and D was added, the result is A C D: each present child
    // exactly once.
    std::vector<TObject*> order;
    for (TObject* child : mFileOrder)
        if (std::any_of(mChildren.begin(), mChildren.end(), [child](const auto& c) { return c.get() == child; }))
            order.push_back(child);
    for (const auto& child : mChildren)
        if (std::find(order.begin(), order.end(), child.get()) == order.end())
            order.push_back(child.get());
    return order;
}

void TBringToTopObject::ArrangeChildren(const std::vector<TObject*>& order)
{
    std::vector<std::unique_ptr<TObject>> arranged;
    for (TObject* wanted : order) {
        for (auto& child : mChildren) {
            if (child.get() == wanted) {
                // Moving a child out leaves a null slot, so a child named twice is placed only
                // once, and the loop below can tell who is left.
                arranged.push_back(std::move(child));
                break;
            }
        }
    }
    for (auto& child : mChildren)
        if (child)
            arranged.push_back(std::move(child));
    mChildren = std::move(arranged);
}

// The children's states are written in the room file's order, as a room
// loaded from its file reads them back; the order the presses have given
// them follows, as each child's place in the file's order.
void TBringToTopObject::SaveState(TBaseBuffer& buffer)
{
    // The order on screen is noted first, because it has to be restored after the base has written
    // the states.
    std::vector<TObject*> shown;
    for (const auto& child : mChildren)
        shown.push_back(child.get());
    const std::vector<TObject*> fileOrder = FileOrder();
    ArrangeChildren(fileOrder);
    TObject::SaveState(buffer);
    ArrangeChildren(shown);
    // For file order A B C shown as A C B, this writes 3 and then 0, 2, 1.
    SaveInt32(buffer, static_cast<int32_t>(shown.size()));
    for (TObject* child : shown)
        SaveInt32(buffer, static_cast<int32_t>(std::find(fileOrder.begin(), fileOrder.end(), child) - fileOrder.begin()));
}

void TBringToTopObject::LoadState(TBaseBuffer& buffer)
{
    const std::vector<TObject*> fileOrder = FileOrder();
    // The states carry no child names here, so the children must stand as they did at saving, or a
    // state could reach the wrong child.
    ArrangeChildren(fileOrder);
    TObject::LoadState(buffer);
    // An order that is not one of these children (a damaged save) leaves
    // them in the file's order.
    if (LoadInt32(buffer) != static_cast<int32_t>(fileOrder.size()))
        return;
    std::vector<TObject*> order;
    for (size_t i = 0; i < fileOrder.size(); ++i) {
        const int32_t index = LoadInt32(buffer);
        if (index < 0 || index >= static_cast<int32_t>(fileOrder.size()))
            return;
        TObject* child = fileOrder[static_cast<size_t>(index)];
        // A repeated index refuses the whole order. Once the loop ends, the indexes are a full
        // permutation: 0, 2, 1 over A B C gives A C B, while 0, 2, 2 keeps A B C.
        if (std::find(order.begin(), order.end(), child) != order.end())
            return;
        order.push_back(child);
    }
    ArrangeChildren(order);
}

// ---- TGroupObject ----------------------------------------------------------

void TGroupObject::OnLoaded()
{
    // The group's values replace whatever the children loaded for themselves. A group that accepts
    // tools but names no cursor gives them "tool".
    for (const auto& child : mChildren) {
        child->mHints = mHints;
        child->mHintsLocked = mHintsLocked;
        child->mHintTools = mHintTools;
        child->mCursorName = mCursorName;
        if (!mAcceptedTools.empty() && mCursorName.empty())
            child->mCursorName = "tool";
    }
}

void TGroupObject::SetVisible(bool value)
{
    TObject::SetVisible(value);
    // Children lose their own setting: showing the group also shows a child that was hidden by
    // itself.
    for (const auto& child : mChildren)
        child->SetVisible(value);
}

void TGroupObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    for (const auto& child : mChildren)
        child->Start(step, px, py);
}

void TGroupObject::Unlock()
{
    TObject::Unlock();
    for (const auto& child : mChildren)
        child->Unlock();
}

void TGroupObject::Lock()
{
    TObject::Lock();
    for (const auto& child : mChildren)
        child->Lock();
}

bool TGroupObject::OnMouseDown(const TMouseRecord& mouse)
{
    const bool taken = TTransparentObject::OnMouseDown(mouse);
    // Asked after the press was handled, so that this press can count. Once the clicks are used
    // up, the "tool" cursor from OnLoaded is taken off the children; a cursor the group names
    // itself stays.
    if (taken && mouse.tool && mCursorName.empty() && AllClicksUsed()) {
        for (const auto& child : mChildren)
            child->mCursorName.clear();
    }
    return taken;
}

void TGroupObject::CollectHintTargets(std::vector<TObject*>& list)
{
    // The first child stands in for the group as the hint's target; an empty group adds none.
    if (CanShowHint() && !mChildren.empty())
        list.push_back(mChildren.front().get());
}

// ---- TFoudedGroupObject ----------------------------------------------------

bool TFoudedGroupObject::OnMouseDown(const TMouseRecord& mouse)
{
    const bool taken = TGroupObject::OnMouseDown(mouse);
    // Tested after the children had the press, so the press that uses up the last clicks sets off
    // the reactions. For a group without children the test holds at once.
    const bool allUsed = std::all_of(mChildren.begin(), mChildren.end(),
                                     [](const std::unique_ptr<TObject>& c) { return c->AllClicksUsed(); });
    if (allUsed) {
        ReportEventReactions(0);
        ApplyFlags(0, mEventFlags);
        ApplyStates(0, mEventStates);
    }
    return taken;
}

// ---- TMouseEventsGroup -----------------------------------------------------

bool TMouseEventsGroup::OnMouseDown(const TMouseRecord& mouse)
{
    const bool own = TObject::OnMouseDown(mouse);
    // Unlike the transparent frame, this has no visibility check of its own, and a child that
    // takes the press doesn't stop it.
    return OfferToAll(mChildren, [&](TObject& c) { return c.OnMouseDown(mouse); }) || own;
}

bool TMouseEventsGroup::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    const bool own = TObject::OnMouseMove(mouse, claimed);
    return OfferToAll(mChildren, [&](TObject& c) { return c.OnMouseMove(mouse, claimed); }) || own;
}

bool TMouseEventsGroup::OnMouseUp(const TMouseRecord& mouse)
{
    const bool own = TObject::OnMouseUp(mouse);
    return OfferToAll(mChildren, [&](TObject& c) { return c.OnMouseUp(mouse); }) || own;
}

bool TMouseEventsGroup::AcceptsDrop(int arg)
{
    // If the second of three children accepts, the third is still asked and the result is true.
    return OfferToAll(mChildren, [&](TObject& c) { return c.AcceptsDrop(arg); });
}
