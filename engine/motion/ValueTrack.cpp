/*
 * Plays keyframes by running one tween per pair of neighbouring keys; Update steps that tween and,
 * when it ends, starts the next pair or the next pass.
 */
#include "engine/motion/ValueTrack.h"

#include <cmath>

ValueTrack::ValueTrack()
{
    segment.snapEqual = true;
    segment.done = true;
}

void ValueTrack::Clear()
{
    values.clear();
    times.clear();
    finished = true;
    segment.SetValue(segment.current);
}

void ValueTrack::SetSegment(int i)
{
    // Both lists must hold the pair (a loaded track may have lists of
    // different lengths).
    if (i < 0 || static_cast<size_t>(i) + 1 >= values.size() || static_cast<size_t>(i) + 1 >= times.size())
        return;
    const size_t k = static_cast<size_t>(i);
    segment.Start(values[k], values[k + 1], std::fabs(times[k + 1] - times[k]), true);
}

bool ValueTrack::Update(float dt)
{
    if (!segment.running)
        return true;
    if (!segment.Update(dt))
        return finished;
    ++segmentIndex;
    // With 4 values the last pair is index 2. The size is cast before subtracting, so an empty
    // list gives -2, not a huge unsigned number.
    if (segmentIndex > static_cast<int>(values.size()) - 2) {
        if (loops > 0)
            --loops;
        if (loops <= 0 && loops != -1) {
            finished = true;
            return true;
        }
        segmentIndex = 0;
    }
    SetSegment(segmentIndex);
    return finished;
}
