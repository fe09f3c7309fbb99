/*
 * Keeps the tree of windows and carries updates, drawing and input through it. A parent owns its
 * children in one list: read forwards it is the drawing order, read backwards the order of hit
 * tests. Handlers may delete or move windows, so the walks that update, draw or send events go
 * over a ChildSnapshot and check each reference again before using it. FindWindowAt picks the
 * receiver of a pointer event, which then tells its listener and may forward the event to its
 * parent.
 */
#include "gui/Window.h"

#include "engine/draw/Cursors.h"
#include "engine/draw/DrawState.h"
#include "engine/app/Timer.h"
#include "gui/UiSound.h"

#include <algorithm>

namespace {
constexpr float kFixedStep = 0.016f;
}

// ---- TMyWindowContainer ----------------------------------------------------

TMyWindowContainer::TMyWindowContainer(const TMyWindowContainer& other)
    : name(other.name), id(other.id), x(other.x), y(other.y), w(other.w), h(other.h),
      drawOffsetX(other.drawOffsetX), drawOffsetY(other.drawOffsetY), absolute(other.absolute),
      parent(other.parent), visible(other.visible), disabled(other.disabled), autoDelete(other.autoDelete),
      closed(other.closed), delay(other.delay), alpha(other.alpha), drawn(other.drawn), hover(other.hover),
      fixedStep(other.fixedStep), updateFlags(other.updateFlags)
{
}

// The flag is shared with every TWindowRef made from this window and outlives it there, so a
// reference held across the deletion reads false instead of freed memory.
TMyWindowContainer::~TMyWindowContainer()
{
    *mAlive = false;
}

TWindowRef::TWindowRef(TMyWindow* window)
    : mWindow(window), mAlive(window ? window->LifeToken() : nullptr)
{
}

bool TMyWindowContainer::Update(float dt)
{
    for (const TWindowRef& child : ChildSnapshot()) {
        // A deleted child's reference turns null and HasChild(null) is false, so this one test
        // skips both deleted children and those moved out of the list by a sibling's update.
        if (HasChild(child))
            child->Update(child->fixedStep ? kFixedStep : dt);
    }
    return closed;
}

void TMyWindowContainer::ShowChild(const std::string& childName, bool show)
{
    if (TMyWindow* child = FindChild(childName)) {
        child->visible = show;
        if (!show)
            child->hover = false;
    }
}

// The window's own alpha is left out: with a parent at 0.5 inside a grandparent at 0.8 the answer
// is 0.4, and the caller multiplies its own alpha in.
float TMyWindowContainer::GetParentAlpha() const
{
    if (!parent)
        return 1.0f;
    return parent->GetParentAlpha() * parent->alpha;
}

bool TMyWindowContainer::UpdateDelay(float dt)
{
    // The clamp has to land on exactly zero, because IsDelayDone compares with ==: a delay of 0.01
    // less a step of 0.016 becomes 0, not -0.006.
    if (delay > 0.0f)
        delay = std::max(0.0f, delay - dt);
    return IsDelayDone();
}

void TMyWindowContainer::ReloadRenderTargets()
{
    for (const TWindowRef& child : ChildSnapshot())
        if (child)
            child->ReloadRenderTargets();
}

bool TMyWindowContainer::AddDrawState(DrawState& state) const
{
    (void)state;
    // A plain window draws nothing of its own.
    return IsOwnClass<TMyWindowContainer>() || IsOwnClass<TMyWindow>();
}

float TMyWindowContainer::SecondsUntilDue() const
{
    float due = kNothingDue;
    for (const auto& child : children)
        due = std::min(due, child->SecondsUntilDue());
    return due;
}

void TMyWindowContainer::ReleaseImages()
{
    for (const TWindowRef& child : ChildSnapshot())
        if (child)
            child->ReleaseImages();
}

TMyWindow* TMyWindowContainer::FindChild(const std::string& childName) const
{
    for (const auto& child : children)
        if (child->name == childName)
            return child.get();
    return nullptr;
}

TMyWindow* TMyWindowContainer::FindChildById(int childId) const
{
    for (const auto& child : children)
        if (child->id == childId)
            return child.get();
    return nullptr;
}

bool TMyWindowContainer::HasChild(const TMyWindowContainer* window) const
{
    for (const auto& child : children)
        if (child.get() == window)
            return true;
    return false;
}

bool TMyWindowContainer::ContainsDescendant(const TMyWindowContainer* window) const
{
    if (!window)
        return false;
    for (const auto& child : children)
        if (child.get() == window || child->ContainsDescendant(window))
            return true;
    return false;
}

// The list is read afresh on each turn, so a destructor that changes it does no harm. The child is
// already out of the list and without a parent when it is deleted at the end of the turn. Deleting
// without recursion still deletes the grandchildren, since the child owns them.
void TMyWindowContainer::RemoveChildren(bool deleteThem, bool recursive)
{
    while (!children.empty()) {
        std::unique_ptr<TMyWindow> child = std::move(children.front());
        children.erase(children.begin());
        child->parent = nullptr;
        if (recursive)
            child->RemoveChildren(deleteThem, true);
        if (!deleteThem)
            child.release(); // owned elsewhere, as the caller promised
    }
}

TMyWindow* TMyWindowContainer::ReleaseChild(TMyWindow* child)
{
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->get() == child) {
            // The pointer is released before the erase; erasing it while still owned would delete
            // the window.
            TMyWindow* released = it->release();
            children.erase(it);
            released->parent = nullptr;
            return released;
        }
    }
    return nullptr;
}

void TMyWindowContainer::GetScreenPos(int& sx, int& sy) const
{
    sx = x;
    sy = y;
    for (const TMyWindowContainer* p = parent; p; p = p->parent) {
        sx += p->x;
        sy += p->y;
    }
}

// Changes the descendants at every depth but not the flag of the window it is called on.
void TMyWindowContainer::SetDisabledRecursive(bool value)
{
    for (const auto& child : children) {
        child->disabled = value;
        child->SetDisabledRecursive(value);
    }
}

// The cast holds only when this container is really a TMyWindow. A child that sits in another
// window's list must be taken out with ReleaseChild first, or two lists would own it.
void TMyWindowContainer::AdoptChild(TMyWindow* child)
{
    if (!child || HasChild(child))
        return;
    child->parent = static_cast<TMyWindow*>(this);
    children.emplace_back(child);
}

std::vector<TWindowRef> TMyWindowContainer::ChildSnapshot() const
{
    std::vector<TWindowRef> snapshot;
    snapshot.reserve(children.size());
    for (const auto& child : children)
        snapshot.push_back(child.get());
    return snapshot;
}

// ---- TMyWindow ------------------------------------------------------------

TMyWindow::TMyWindow(TMyWindow* parentWindow)
{
    if (parentWindow)
        parentWindow->AdoptChild(this);
}

// A window deleted under the pointer gets no leave event, so the cursor it may have set is put
// back here.
TMyWindow::~TMyWindow()
{
    if (hover && TGameCursors::Exists())
        TGameCursors::Instance()->SetDefault();
}

// Paints itself, then the children from first to last, then DrawOver on top of them. The visible
// flag is tested by the window itself, the drawn flag by its parent.
void TMyWindow::Draw()
{
    if (!visible)
        return;
    DrawSelf();
    for (const TWindowRef& child : ChildSnapshot()) {
        if (!HasChild(child) || !child->drawn)
            continue;
        if (child->absolute)
            child->SetDrawOffset(0.0f, 0.0f);
        else
            child->SetDrawOffset(static_cast<float>(x), static_cast<float>(y));
        child->Draw();
        // Cleared after drawing, so the offset holds only during the child's Draw; the window
        // manager also counts it in the frame state, where a leftover would look like a change.
        child->SetDrawOffset(0.0f, 0.0f);
    }
    DrawOver();
}

// The listener hears first, then the sound plays, then the parent. The parent gets the same event,
// so x and y are still in this window's coordinates; only the design point means the same to both.
void TMyWindow::OnMouseDown(const WindowMouseEvent& event)
{
    if (listener)
        listener->OnWindowMouseDown(this, event);
    PlayUiSound(clickSound);
    if ((forwardBits & kForwardDown) && parent)
        parent->OnMouseDown(event);
}

void TMyWindow::OnMouseMove(const WindowMouseEvent& event)
{
    if (listener)
        listener->OnWindowMouseMove(this, event);
    if ((forwardBits & kForwardMove) && parent)
        parent->OnMouseMove(event);
}

void TMyWindow::OnMouseUp(const WindowMouseEvent& event)
{
    if (listener)
        listener->OnWindowMouseUp(this, event);
    if ((forwardBits & kForwardUp) && parent)
        parent->OnMouseUp(event);
}

// A disabled window is silent but still takes the hover flag and tells its listener.
void TMyWindow::OnMouseEnter()
{
    if (!disabled)
        PlayUiSound(enterSound);
    hover = true;
    if (listener)
        listener->OnWindowEnter(this);
}

void TMyWindow::OnMouseLeave()
{
    if (!disabled)
        PlayUiSound(leaveSound);
    hover = false;
    if (listener)
        listener->OnWindowLeave(this);
}

void TMyWindow::SetHandCursor(bool on)
{
    TGameCursors* cursors = TGameCursors::Instance();
    if (on)
        cursors->SetCursor("hand");
    else
        cursors->SetDefault();
}

void TMyWindow::OnShow()
{
    for (const TWindowRef& child : ChildSnapshot())
        if (HasChild(child))
            child->OnShow();
}

void TMyWindow::OnHide()
{
    for (const TWindowRef& child : ChildSnapshot())
        if (HasChild(child))
            child->OnHide();
}

void TMyWindow::Show()
{
    visible = true;
    OnShow();
}

void TMyWindow::Hide()
{
    visible = false;
    hover = false;
    OnHide();
}

// The first child that answers true ends the walk, so later children don't see the key.
bool TMyWindow::OnKeyDown(const WindowKeyEvent& event)
{
    for (const TWindowRef& child : ChildSnapshot())
        if (HasChild(child) && child->OnKeyDown(event))
            return true;
    return false;
}

bool TMyWindow::OnKeyUp(const WindowKeyEvent& event)
{
    for (const TWindowRef& child : ChildSnapshot())
        if (HasChild(child) && child->OnKeyUp(event))
            return true;
    return false;
}

void TMyWindow::OnTextInput(int character)
{
    for (const TWindowRef& child : ChildSnapshot())
        if (HasChild(child))
            child->OnTextInput(character);
}

// The right and bottom edges are outside: x = 10 with w = 5 covers 10 to 14, so windows side by
// side don't both claim a point.
bool TMyWindow::ContainsPoint(int px, int py) const
{
    return x <= px && px < x + w && y <= py && py < y + h;
}

// Takes the point in the parent's coordinates, as ContainsPoint does, and converts it for
// HitShape.
bool TMyWindow::HitTest(int px, int py) const
{
    return ContainsPoint(px, py) && HitShape(px - GetX(), py - GetY());
}

void TMyWindow::SetRect(int rx, int ry, int rw, int rh)
{
    // The size is stored before the placing, because PlaceAnchored reads w and h.
    w = rw;
    h = rh;
    PlaceAnchored(rx, ry, x, y);
}

void TMyWindow::LeaveChildrenNotAt(int px, int py)
{
    for (const TWindowRef& child : ChildSnapshot()) {
        if (!HasChild(child) || !child->hover || child->HitTest(px - GetX(), py - GetY()))
            continue;
        child->hover = false;
        child->OnMouseLeave();
        if (child->handCursor)
            child->SetHandCursor(false);
    }
}

void TMyWindow::BringToFront()
{
    if (!parent)
        return;
    auto& list = parent->children;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; });
    if (it == list.end())
        return;
    // Moved out before the erase, which then drops an empty pointer; otherwise the erase would
    // delete this very window.
    std::unique_ptr<TMyWindow> self = std::move(*it);
    list.erase(it);
    list.push_back(std::move(self));
}

// Alignment 0 centres on the point and 1 puts the right or bottom edge there; other values, such
// as the default -1, keep the left or top. With px = 100 and w = 40 the left edge comes to 80, 60
// or 100.
void TMyWindow::PlaceAnchored(int px, int py, int& outX, int& outY) const
{
    outX = px;
    if (halign == 0)
        outX -= w / 2;
    else if (halign == 1)
        outX -= w;
    outY = py;
    if (valign == 0)
        outY -= h / 2;
    else if (valign == 1)
        outY -= h;
}

// Children are asked before the window's own rectangle is tested, so a child reaching outside its
// parent can still be found. For a window at (100, 50) the point (130, 70) is searched among the
// children as (30, 20).
TMyWindow* TMyWindow::FindWindowAt(int px, int py, int& localX, int& localY)
{
    const int qx = px - x;
    const int qy = py - y;
    const auto& list = children;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        TMyWindow* child = it->get();
        if (!child->visible || !child->IsActive() || child->alpha == 0.0f)
            continue;
        if (TMyWindow* found = child->FindWindowAt(qx, qy, localX, localY))
            return found;
    }
    // A listener's answer replaces the test of visibility and alpha. The mouseReaction flag is
    // tested by the parent's loop above, so it isn't asked of the window the search starts from.
    const bool takes = listener ? listener->AcceptsPoint(this, qx, qy) : (visible && alpha > 0.0f);
    if (takes && HitTest(px, py)) {
        localX = qx;
        localY = qy;
        return this;
    }
    return nullptr;
}
