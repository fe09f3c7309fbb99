#pragma once
// The node of the window tree: every screen, dialog and widget. A window owns
// its children (the last child is drawn on top); parents and listeners are
// never owned.
#include "gui/Listeners.h"
#include "gui/WindowEvents.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class DrawState;
class TMyWindow;

// A window held across calls that may delete it. It answers the window only
// while that very window exists: a new window that took the address of a
// deleted one is not taken for it.
class TWindowRef
{
public:
    TWindowRef() = default;
    TWindowRef(std::nullptr_t) {}
    TWindowRef(TMyWindow* window);

    // The window, or null once it has been deleted.
    TMyWindow* Get() const { return mAlive && *mAlive ? mWindow : nullptr; }
    operator TMyWindow*() const { return Get(); }
    TMyWindow* operator->() const { return Get(); }

private:
    TMyWindow* mWindow = nullptr;
    std::shared_ptr<const bool> mAlive;
};

// What every node has: name, id, rectangle, parent, children, flags, delay
// and alpha.
class TMyWindowContainer
{
public:
    TMyWindowContainer() = default;
    // Copies every field except the children (only childless windows are
    // copied); the copy keeps the parent pointer but is not in its list.
    TMyWindowContainer(const TMyWindowContainer& other);
    TMyWindowContainer& operator=(const TMyWindowContainer&) = delete;
    virtual ~TMyWindowContainer();

    virtual int GetTypeId() const { return 0; }
    // Updates the children (0.016 s for fixed-step ones); answers the closed flag.
    virtual bool Update(float dt);
    // Sets the visible flag of the first direct child of that name (hiding
    // also clears its hover flag); Show/Hide are not called.
    virtual void ShowChild(const std::string& childName, bool show);
    virtual void SetAlpha(float value) { alpha = value; }
    // The product of the ancestors' alphas (1 without a parent).
    virtual float GetParentAlpha() const;
    virtual void SetDrawOffset(float x, float y)
    {
        drawOffsetX = x;
        drawOffsetY = y;
    }
    virtual bool IsDelayDone() const { return delay == 0.0f; }
    // Counts the start delay down (not below 0); answers IsDelayDone.
    virtual bool UpdateDelay(float dt);
    virtual void ReloadRenderTargets();
    virtual void ReleaseImages();
    // Adds what the window's own drawing depends on beyond the fields every
    // window has (place, size, flags, alpha; the window manager adds those
    // and the children); false when the window can't tell or changes by
    // itself (an animation), so every frame draws it anew. A class keeps
    // still only by answering for itself: a subclass that doesn't is taken
    // as changing, whatever its base answers (see IsOwnClass).
    virtual bool AddDrawState(DrawState& state) const;
    // Seconds of updates until something the window's update advances is
    // due while nothing it draws moves (a countdown to a tip): a still frame
    // waits no longer than that for input. The soonest of the children by
    // default (kNothingDue without any). Only windows that keep still need
    // to answer: one that changes is drawn and updated every frame anyway.
    virtual float SecondsUntilDue() const;

    TMyWindow* FindChild(const std::string& childName) const;
    TMyWindow* FindChildById(int childId) const;
    bool ContainsDescendant(const TMyWindowContainer* window) const;
    bool HasChild(const TMyWindowContainer* window) const;
    // Takes every child out of the list (recursively first when asked) and
    // deletes them when asked; otherwise they are handed back to nobody and
    // must already be owned elsewhere.
    void RemoveChildren(bool deleteThem, bool recursive);
    // Takes a child out of the list without deleting it; the caller owns it.
    TMyWindow* ReleaseChild(TMyWindow* child);
    // Own x, y plus every ancestor's.
    void GetScreenPos(int& sx, int& sy) const;
    void SetDisabledRecursive(bool value);

    // Adds a child at the end of the list and makes this its parent (nothing
    // when it is already a child).
    void AdoptChild(TMyWindow* child);
    // The direct children at this moment (a copy, safe against changes).
    std::vector<TWindowRef> ChildSnapshot() const;
    // True while the window lives (it is false from its destructor on).
    std::shared_ptr<const bool> LifeToken() const { return mAlive; }
    const std::vector<std::unique_ptr<TMyWindow>>& Children() const { return children; }

    std::string name;
    int id = -1;
    int x = 0, y = 0, w = 0, h = 0;
    float drawOffsetX = 0.0f, drawOffsetY = 0.0f;
    bool absolute = false;
    TMyWindow* parent = nullptr;
    bool visible = true;
    bool disabled = false;
    bool autoDelete = false;
    bool closed = false;
    float delay = 0.0f;
    float alpha = 1.0f;
    bool drawn = true;
    bool hover = false;
    bool fixedStep = false;
    // A pop-up the player must see (a save that failed): clearing the
    // pop-ups for a new screen (DeleteAllPopups) leaves it standing until
    // it closes.
    bool keepUntilClosed = false;
    int updateFlags = 7;

protected:
    friend class TMyWindow;
    std::vector<std::unique_ptr<TMyWindow>> children;

protected:
    // The window's dynamic class is T itself, not a subclass of it.
    template <class T> bool IsOwnClass() const { return typeid(*this) == typeid(T); }

private:
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

// Forwarding bits: what a window passes on to its parent.
enum WindowForwardBits : int
{
    kForwardMove = 1,
    kForwardDown = 2,
    kForwardUp = 4,
};

// Adds the mouse, keyboard, drawing, sound and cursor behaviour every widget
// inherits.
class TMyWindow : public TMyWindowContainer
{
public:
    TMyWindow() = default;
    // Appends itself to the parent's children (when a parent is given); the
    // parent then owns it, so a window made with a parent is made with new.
    explicit TMyWindow(TMyWindow* parentWindow);
    TMyWindow(const TMyWindow& other) = default;
    ~TMyWindow() override;

    virtual void SetListener(TMyWindowListener* value) { listener = value; }
    TMyWindowListener* GetListener() const { return listener; }
    virtual void Draw();
    virtual void DrawSelf() {}
    virtual void DrawOver() {}
    virtual void OnMouseDown(const WindowMouseEvent& event);
    virtual void OnMouseMove(const WindowMouseEvent& event);
    virtual void OnMouseUp(const WindowMouseEvent& event);
    virtual void OnMouseDrag(const WindowMouseEvent& event) { (void)event; }
    virtual void OnMouseWheel(const WindowMouseEvent& event) { (void)event; }
    virtual void OnMouseDoubleClick(const WindowMouseEvent& event) { (void)event; }
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnIdleHook() {}
    virtual void SetHandCursor(bool on);
    virtual void OnShow();
    virtual void OnHide();
    virtual void Show();
    virtual void Hide();
    virtual bool OnKeyDown(const WindowKeyEvent& event);
    virtual bool OnKeyUp(const WindowKeyEvent& event);
    // One UTF-16 unit of typed text, handed to every child.
    virtual void OnTextInput(int character);
    virtual bool ContainsPoint(int px, int py) const;
    // Shape test with the point in the window's own coordinates.
    virtual bool HitShape(int px, int py) const
    {
        (void)px, (void)py;
        return true;
    }
    virtual bool HitTest(int px, int py) const;
    virtual void SetPosition(int px, int py) { SetRect(px, py, GetWidth(), GetHeight()); }
    virtual void SetSize(int width, int height) { SetRect(GetX(), GetY(), width, height); }
    virtual int GetX() const { return x; }
    virtual int GetY() const { return y; }
    virtual int GetCenterX() const { return x + w / 2; }
    virtual int GetCenterY() const { return y + h / 2; }
    virtual int GetWidth() const { return w; }
    virtual int GetHeight() const { return h; }
    virtual void SetHeight(int value) { h = value; }
    virtual void SetWidth(int value) { w = value; }
    virtual void SetPaused(bool value) { paused = value; }
    virtual bool IsPaused() const { return paused; }
    virtual void MoveBy(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    virtual void PlaceAt(int px, int py) { SetPosition(px, py); }
    virtual void SetRectFrom(int rx, int ry, int rw, int rh) { SetRect(rx, ry, rw, rh); }
    // Stores w and h, then places the top-left corner by the anchors.
    virtual void SetRect(int rx, int ry, int rw, int rh);
    virtual void RefreshTexts() {}
    // Children no longer under the point lose their hover.
    virtual void LeaveChildrenNotAt(int px, int py);
    virtual void BringToFront();
    virtual bool IsActive() const { return mouseReaction && visible && alpha > 0.0f; }
    // The top-left corner for an anchor point.
    virtual void PlaceAnchored(int px, int py, int& outX, int& outY) const;

    // The deepest active window under the point (given in the parent's
    // coordinates), children topmost first; null when none. localX, localY
    // receive the point in the found window's coordinates.
    TMyWindow* FindWindowAt(int px, int py, int& localX, int& localY);

    bool handCursor = false;
    bool paused = false;
    bool mouseReaction = true;
    int forwardBits = 0;
    std::string enterSound, leaveSound, clickSound;
    int valign = -1;
    int halign = -1;

protected:
    TMyWindowListener* listener = nullptr;
};
