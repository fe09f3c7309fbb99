/*
 * Fits n cubics through n + 1 evenly spaced values so that slope and curvature are continuous and
 * the curvature is zero at both ends. The slopes D solve a tridiagonal system: a forward pass
 * fills gamma and delta, a backward pass yields D, and each cubic follows from its two end values
 * and slopes.
 */
#include "engine/motion/Spline.h"

#include "engine/files/Log.h"

namespace {

const char* const kArrayErrorLine =
    "------------------------------------------ ARRAY ERROR -------------------------------------------------- ";

// A work array that reports indices outside it and then uses element 0.
class GuardedArray
{
public:
    explicit GuardedArray(int size)
    {
        if (size <= 0) {
            TLog::Instance()->Printf("%s", kArrayErrorLine);
            TLog::Instance()->Printf("Array size error!");
            return;
        }
        mValues.assign(static_cast<size_t>(size), 0.0f);
    }

    float& operator[](int i)
    {
        if (i < 0 || i >= static_cast<int>(mValues.size())) {
            TLog::Instance()->Printf("%s", kArrayErrorLine);
            TLog::Instance()->Printf("Bounds error!");
            // The caller gets a reference, so even an empty array needs one element to refer to.
            if (mValues.empty())
                mValues.push_back(0.0f);
            return mValues[0];
        }
        return mValues[static_cast<size_t>(i)];
    }

private:
    std::vector<float> mValues;
};

} // namespace

std::vector<CubicSegment> NaturalCubicSpline(int n, const float* x)
{
    std::vector<CubicSegment> segments;
    if (n < 1 || !x)
        return segments;
    GuardedArray gamma(n + 1);
    GuardedArray delta(n + 1);
    GuardedArray D(n + 1);

    // The end rows have 2 on the diagonal and the inner rows 4, hence the different constants.
    gamma[0] = 0.5f;
    for (int i = 1; i < n; ++i)
        gamma[i] = 1.0f / (4.0f - gamma[i - 1]);
    gamma[n] = 1.0f / (2.0f - gamma[n - 1]);

    delta[0] = 3.0f * (x[1] - x[0]) * gamma[0];
    for (int i = 1; i < n; ++i)
        delta[i] = (3.0f * (x[i + 1] - x[i - 1]) - delta[i - 1]) * gamma[i];
    delta[n] = (3.0f * (x[n] - x[n - 1]) - delta[n - 1]) * gamma[n];

    // The last slope is known outright and the others follow from it backwards. For the values 0
    // and 10, delta is 15 and 10, and both slopes come out as 10, a straight line.
    D[n] = delta[n];
    for (int i = n - 1; i >= 0; --i)
        D[i] = delta[i] - gamma[i] * D[i + 1];

    segments.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CubicSegment& s = segments[static_cast<size_t>(i)];
        s.a = x[i];
        s.b = D[i];
        // c and d make the cubic reach x[i + 1] with slope D[i + 1] at u = 1.
        s.c = 3.0f * (x[i + 1] - x[i]) - 2.0f * D[i] - D[i + 1];
        s.d = 2.0f * (x[i] - x[i + 1]) + D[i] + D[i + 1];
    }
    return segments;
}
