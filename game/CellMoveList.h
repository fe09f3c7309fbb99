#pragma once
// Cells that move one after another: each waits for its delay, then runs its
// value linearly to its target, and may go on with a second motion from
// there. A cell that comes to rest at 1 plays "cellmove" (unless it is
// playing already) and marks its items; the list's listener hears once that
// every cell has arrived. The board updates a list while it has one and
// drops it when a level starts or play begins; this game makes none.
#include "engine/motion/Tween.h"

#include <memory>
#include <vector>

class TCellMoveList;
struct TCellMove;

class TCellMoveListener
{
public:
    virtual ~TCellMoveListener() = default;
    // The cell's value has reached the target of its current motion.
    virtual void OnCellArrived(TCellMove& cell) { (void)cell; }
};

class TCellMoveListListener
{
public:
    virtual ~TCellMoveListListener() = default;
    virtual void OnAllCellsArrived(TCellMoveList& list) { (void)list; }
};

struct TCellMoveItem
{
    int id = 0;
    bool marked = false;
};

struct TCellMove
{
    // Runs from the start to the target once the delay has run out.
    Tween value;
    // Seconds left before the value moves.
    float delay = 0.0f;
    bool started = false;
    bool arrived = false;
    // A second motion from the first target on, pending until then.
    bool secondPending = false;
    float secondTarget = 0.0f;
    float secondSeconds = 0.0f;
    TCellMoveListener* listener = nullptr;
    std::vector<TCellMoveItem> items;

    // Starts the cell: after delay seconds its value runs from start to
    // target over seconds.
    void Start(float start, float target, float seconds, float delay);
    // Adds a motion from the first target to target over seconds.
    void ThenMoveTo(float target, float seconds);
};

class TCellMoveList
{
public:
    // A new cell, not started yet.
    TCellMove& AddCell();
    void Update(float dt);
    // Every cell has arrived (true for a list without cells).
    bool AllArrived() const;

    std::vector<std::unique_ptr<TCellMove>> cells;
    TCellMoveListListener* listener = nullptr;

private:
    // Arrival of a cell's motion; answers whether the cell came to rest.
    static bool Arrive(TCellMove& cell);

    bool mReported = false;
};
