#pragma once
// A plain integer point.

struct Point
{
    int x = 0;
    int y = 0;

    Point() = default;
    Point(int px, int py) : x(px), y(py) {}
};
