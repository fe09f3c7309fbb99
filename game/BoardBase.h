#pragma once
// The base of the board: a game shown by a room window. Every operation is an
// empty default; the colouring board overrides what it needs.
#include "engine/app/Timer.h"
#include "gui/WindowEvents.h"

#include <string>

class DrawState;
class TGameBase;

// Told by a game that the player wants the next picture.
class TGameBaseListener
{
public:
    virtual ~TGameBaseListener() = default;
    virtual void OnNextPicture(TGameBase* game) { (void)game; }
    virtual void OnGameEvent2(TGameBase* game) { (void)game; }
    virtual void OnGameEvent3(TGameBase* game) { (void)game; }
};

class TGameBase
{
public:
    TGameBase() = default;
    virtual ~TGameBase() = default;
    TGameBase(const TGameBase&) = delete;
    TGameBase& operator=(const TGameBase&) = delete;

    virtual int GetKind() const { return 0; }
    // The first activation runs FirstActivation before it is counted.
    virtual void Activate()
    {
        if (mActivationCount == 0)
            FirstActivation();
        ++mActivationCount;
    }
    virtual void BuildInterface() {}
    virtual void Deactivate() {}
    virtual void Draw() {}
    virtual void DrawOver() {}
    // Adds what Draw and DrawOver show; false when the game can't tell or
    // changes by itself (see TMyWindowContainer::AddDrawState).
    virtual bool AddDrawState(DrawState& state) const
    {
        (void)state;
        return false;
    }
    virtual void Update(float dt) { (void)dt; }
    // Seconds of updates until something the update advances is due while
    // the game keeps still (see TMyWindowContainer::SecondsUntilDue).
    virtual float SecondsUntilDue() const { return kNothingDue; }
    virtual void OnMouseMove(const WindowMouseEvent& event) { (void)event; }
    virtual void OnMouseUp(const WindowMouseEvent& event) { (void)event; }
    virtual void OnMouseDown(const WindowMouseEvent& event) { (void)event; }
    virtual void OnDrag(const WindowMouseEvent& event) { (void)event; }
    virtual void OnWheel(const WindowMouseEvent& event) { (void)event; }
    virtual void OnDoubleClick(const WindowMouseEvent& event) { (void)event; }
    virtual void OnKeyUp(int key) { (void)key; }
    virtual void SetPaused(bool paused) { (void)paused; }
    virtual void FirstActivation() {}
    virtual void ForceComplete() { mForcedComplete = true; }

    bool mActive = false;
    bool mForcedComplete = false;
    int mActivationCount = 0;
    // While above 0 the game's update does nothing and its effects are hidden.
    int mPauseCount = 0;
    TGameBaseListener* mGameListener = nullptr; // not owned
};
