#pragma once
// Positions and sizes in a scene lie within this many design pixels of the
// origin, whatever a room file, a saved state or a mover asks for, so every
// whole-pixel conversion of them is defined.
#include <algorithm>
#include <cmath>

constexpr int kMaxScenePixel = 1 << 20;
constexpr float kMaxSceneCoordinate = kMaxScenePixel;

// value held within the range; a value that isn't a finite number is 0.
inline float SceneCoordinate(float value)
{
    return std::isfinite(value) ? std::clamp(value, -kMaxSceneCoordinate, kMaxSceneCoordinate) : 0.0f;
}

// A whole-pixel position, offset or size held within the range, so sums and
// differences of a few of them stay within int.
inline int ScenePixel(int value)
{
    return std::clamp(value, -kMaxScenePixel, kMaxScenePixel);
}

// Holds the four values of a rectangle (x, y, width, height) within the
// range, so its edges can be added up and scaled; true when one was beyond.
inline bool HoldSceneRect(int (&rect)[4])
{
    bool held = false;
    for (int& value : rect) {
        const int inRange = ScenePixel(value);
        held = held || inRange != value;
        value = inRange;
    }
    return held;
}
