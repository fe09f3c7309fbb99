#pragma once
// Linear move of a point along a list of segments, each followed by an
// optional hold.
#include "engine/Tween.h"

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
}
