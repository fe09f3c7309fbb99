/*
 * Moves a point by running a progress tween from 0 to 1 and mapping it onto the current segment's
 * line. When the progress is done, Update waits out the hold, then starts the next listed segment
 * or ends the move and tells the listener.
 */
#include "engine/motion/MoveTween.h"

#include <cmath>

MoveTween::MoveTween()
{
    progress.snapEqual = true;
    progress.done = true;
    hold.snapEqual = true;
    hold.done = true;
}

void MoveTween::SetPosition(int px, int py)
{
    fromX = toX = currentX = static_cast<float>(px);
    fromY = toY = currentY = static_cast<float>(py);
    finished = false;
    running = false;
    segmentIndex = 0;
    progress.SetValue(0.0f);
}

void MoveTween::Start(float startX, float startY, float endX, float endY, float seconds, float holdSeconds,
                      unsigned index, bool append)
{
    fromX = currentX = startX;
    fromY = currentY = startY;
    toX = endX;
    toY = endY;
    duration = seconds;
    finished = false;
    running = true;
    progress.Start(0.0f, 1.0f, std::fabs(seconds), true);
    if (holdSeconds != 0.0f)
        hold.Start(0.0f, 1.0f, std::fabs(holdSeconds), true);
    else
        hold.SetValue(hold.current);
    segmentIndex = index;
    if (append)
        segments.push_back(Segment{startX, startY, endX, endY, seconds, holdSeconds});
}

bool MoveTween::Update(float dt)
{
    if (!running)
        return false;
    if (startDelay > 0.0f) {
        startDelay -= dt;
        // A delay that lands on exactly 0 still ends the tick here; only one that passes below 0
        // lets the move begin at once.
        if (startDelay < 0.0f)
            startDelay = 0.0f;
        else
            return false;
    }
    progress.Update(dt);
    // From 10 to 30, a progress of 0.25 gives 15.
    currentX = fromX + (toX - fromX) * progress.current;
    currentY = fromY + (toY - fromY) * progress.current;
    if (!progress.done)
        return finished;
    if (hold.running) {
        if (!hold.Update(dt))
            return false;
    }
    ++segmentIndex;
    if (segmentIndex < segments.size()) {
        const Segment& s = segments[segmentIndex];
        // append stays false: the segment is already listed, and adding it again would make the
        // list grow with each step and never end.
        Start(s.fromX, s.fromY, s.toX, s.toY, s.duration, s.hold, segmentIndex, false);
    } else {
        currentX = toX;
        currentY = toY;
        finished = true;
        running = false;
        segmentIndex = 0;
        // Told last, when the end state is set, so a listener can call Restart; finished is read
        // again below, so the move must outlive the call.
        if (listener)
            listener->OnMoveFinished(*this);
    }
    return finished;
}

void MoveTween::Restart()
{
    currentX = fromX;
    currentY = fromY;
    finished = false;
    running = true;
    segmentIndex = 0;
    if (!segments.empty()) {
        const Segment s = segments.front();
        Start(s.fromX, s.fromY, s.toX, s.toY, s.duration, s.hold, 0, false);
    } else {
        progress.Start(0.0f, 1.0f, std::fabs(duration), true);
    }
}
