/*
 * Cuts a picture rectangle down to the picture's bounds by comparing edges rather than sizes.
 */
#include "game/ColorRegion.h"

#include <algorithm>

PictureRect PictureRect::ClampedTo(int width, int height) const
{
    const long left = std::max<long>(x, 0);
    const long top = std::max<long>(y, 0);
    // A negative width counts as 0. For x = -5, w = 20 and width 10 the edges are 0 and min(15,
    // 10) = 10, so 10 pixels remain.
    const long right = std::min<long>(static_cast<long>(x) + std::max(w, 0), width);
    const long bottom = std::min<long>(static_cast<long>(y) + std::max(h, 0), height);
    if (right <= left || bottom <= top)
        return PictureRect{static_cast<int>(std::min<long>(left, width)), static_cast<int>(std::min<long>(top, height)), 0, 0};
    return PictureRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                       static_cast<int>(bottom - top)};
}
