/*
 * Drives the cells from a per-frame step: Update runs down each started cell's delay, then its
 * value, and Arrive decides whether a finished motion leads into a second one or ends the cell.
 * The list's report goes out after the loop over the cells, once for each time the list fills up
 * with arrived cells.
 */
#include "game/CellMoveList.h"

#include "sound/SoundManager.h"

#include <algorithm>

void TCellMove::Start(float start, float target, float seconds, float delay)
{
    value.Start(start, target, seconds, true);
    this->delay = std::max(delay, 0.0f);
    started = true;
    arrived = false;
}

void TCellMove::ThenMoveTo(float target, float seconds)
{
    secondPending = true;
    secondTarget = target;
    secondSeconds = seconds;
}

TCellMove& TCellMoveList::AddCell()
{
    cells.push_back(std::make_unique<TCellMove>());
    // A new cell reopens the report, so the list's listener can be told again once this one has
    // arrived too.
    mReported = false;
    return *cells.back();
}

bool TCellMoveList::Arrive(TCellMove& cell)
{
    if (cell.listener)
        cell.listener->OnCellArrived(cell);
    if (cell.secondPending) {
        cell.secondPending = false;
        // The second motion starts at the first target. Answering false keeps the cell unarrived,
        // so later updates go on moving it.
        cell.value.Start(cell.value.to, cell.secondTarget, cell.secondSeconds, true);
        return false;
    }
    if (cell.value.current == 1.0f) {
        TSoundManager* sound = TSoundManager::Instance();
        if (!sound->IsSoundPlaying("cellmove"))
            sound->PlaySound("cellmove");
        for (TCellMoveItem& item : cell.items)
            item.marked = true;
    }
    return true;
}

void TCellMoveList::Update(float dt)
{
    for (const auto& cell : cells) {
        if (!cell->started || cell->arrived)
            continue;
        // The part of the step left once the delay has run out moves it.
        float step = dt;
        if (cell->delay > 0.0f) {
            cell->delay -= dt;
            if (cell->delay > 0.0f)
                continue;
            // With a delay of 0.25 and a dt of 0.5 the delay falls to -0.25, so the value moves by
            // 0.25 seconds.
            step = -cell->delay;
            cell->delay = 0.0f;
        }
        if (cell->value.Update(step))
            cell->arrived = Arrive(*cell);
    }
    if (!mReported && !cells.empty() && AllArrived()) {
        mReported = true;
        if (listener)
            listener->OnAllCellsArrived(*this);
    }
}

bool TCellMoveList::AllArrived() const
{
    return std::all_of(cells.begin(), cells.end(), [](const auto& cell) { return cell->arrived; });
}
