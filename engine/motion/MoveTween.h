#pragma once
// Linear move of a point along a list of segments, each followed by an
// optional hold.
#include "engine/motion/Tween.h"

#include <vector>

class MoveTween;

class TLineMoverListener
{
public:
    virtual ~TLineMoverListener() = default;
    // The last segment has ended.
    virtual void OnMoveFinished(MoveTween& move) = 0;
};

class MoveTween
{
public:
    struct Segment
    {
        float fromX, fromY, toX, toY, duration, hold;
    };

    MoveTween();

    // Places the point without moving.
    void SetPosition(int px, int py);
    // Starts one segment; with append it is also recorded in segments.
    void Start(float startX, float startY, float endX, float endY, float seconds, float holdSeconds,
               unsigned index, bool append);
    // Advances by dt; answers finished (false once no longer running).
    bool Update(float dt);
    // Plays again from the first segment (or the start point).
    void Restart();

    template <class Buffer> void Save(Buffer& buffer) const;
    template <class Buffer> void Load(Buffer& buffer);

    bool finished = false;
    float duration = 0.0f;
    float fromX = 0.0f, fromY = 0.0f;
    float toX = 0.0f, toY = 0.0f;
    float currentX = 0.0f, currentY = 0.0f;
    bool running = false;
    TLineMoverListener* listener = nullptr;
    Tween progress;
    Tween hold;
    unsigned segmentIndex = 0;
    float startDelay = 0.0f;
    std::vector<Segment> segments;
};

template <class Buffer>
void MoveTween::Save(Buffer& buffer) const
{
    progress.Save(buffer);
    SaveScaled(buffer, currentX);
    SaveScaled(buffer, currentY);
    SaveBool(buffer, finished);
    SaveBool(buffer, running);
    SaveScaled(buffer, fromX);
    SaveScaled(buffer, fromY);
    SaveScaled(buffer, toX);
    SaveScaled(buffer, toY);
    SaveScaled(buffer, duration);
    hold.Save(buffer);
    SaveInt32(buffer, static_cast<int32_t>(segmentIndex));
    SaveScaled(buffer, startDelay);
    SaveInt32(buffer, static_cast<int32_t>(segments.size()));
    for (const Segment& s : segments) {
        SaveScaled(buffer, s.fromX);
        SaveScaled(buffer, s.fromY);
        SaveScaled(buffer, s.toX);
        SaveScaled(buffer, s.toY);
        SaveScaled(buffer, s.duration);
        SaveScaled(buffer, s.hold);
    }
}

template <class Buffer>
void MoveTween::Load(Buffer& buffer)
{
    progress.Load(buffer);
    currentX = LoadScaled(buffer);
    currentY = LoadScaled(buffer);
    finished = LoadBool(buffer);
    running = LoadBool(buffer);
    fromX = LoadScaled(buffer);
    fromY = LoadScaled(buffer);
    toX = LoadScaled(buffer);
    toY = LoadScaled(buffer);
    duration = LoadScaled(buffer);
    hold.Load(buffer);
    segmentIndex = static_cast<unsigned>(LoadInt32(buffer));
    startDelay = LoadScaled(buffer);
    segments.clear();
    const int32_t count = LoadInt32(buffer);
    if (count > 0 && count <= kMaxSavedListItems) {
        for (int32_t i = 0; i < count; ++i) {
            Segment s{};
            s.fromX = LoadScaled(buffer);
            s.fromY = LoadScaled(buffer);
            s.toX = LoadScaled(buffer);
            s.toY = LoadScaled(buffer);
            s.duration = LoadScaled(buffer);
            s.hold = LoadScaled(buffer);
            segments.push_back(s);
        }
    }
    // A damaged index points at no segment.
    if (segmentIndex >= segments.size() && !segments.empty())
        segmentIndex = static_cast<unsigned>(segments.size() - 1);
}
