#pragma once
// Natural cubic splines through equally spaced parameters.
#include <vector>

struct CubicSegment
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    // a + b u + c u^2 + d u^3.
    float Eval(float u) const { return ((d * u + c) * u + b) * u + a; }
};

// The n segments of the natural cubic spline through values[0..n]. Fewer
// than two values give no segment.
std::vector<CubicSegment> NaturalCubicSpline(int n, const float* values);
