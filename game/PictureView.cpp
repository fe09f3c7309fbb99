/*
 * Holds the zoom, origin and pan that put a picture on screen, and converts between picture pixels
 * and screen points with them. ComputeZoomLimits leaves the origin alone, so Place has to follow
 * it, as it must any later change of zoom or rect. Pan and drag are kept in picture pixels and
 * scaled by the zoom on use; Press, Move and Release build a drag and then add it to the pan.
 */
#include "game/PictureView.h"

#include <algorithm>
#include <cmath>

void PictureView::BeginLoad()
{
    maxZoom = 5.0f;
    minZoom = 0.1f;
    mPressX = mPressY = mDragX = mDragY = mPanX = mPanY = 0;
    mPanMode = 0;
}

void PictureView::ComputeZoomLimits(int width, int height)
{
    float fit = 1.0f;
    if (width > 0 && height > 0 && rect.w > 0 && rect.h > 0)
        fit = std::min(static_cast<float>(rect.w) / static_cast<float>(width),
                       static_cast<float>(rect.h) / static_cast<float>(height));
    zoom = fit;
    fitZoom = fit;
    maxZoom = std::max(5.0f, fit);
    // A 1600 x 1000 picture in an 800 x 600 view fits at 0.5, so it can shrink to 0.25.
    minZoom = std::max(0.1f, 0.5f * std::min(5.0f, fit));
}

void PictureView::Place(int width, int height)
{
    mOriginX = rect.x + rect.w / 2 - static_cast<int>(static_cast<float>(width) * zoom * 0.5f);
    mOriginY = rect.y + rect.h / 2 - static_cast<int>(static_cast<float>(height) * zoom * 0.5f);
}

void PictureView::Reset(int width, int height)
{
    zoom = fitZoom;
    mPanX = mPanY = mDragX = mDragY = mPressX = mPressY = 0;
    Place(width, height);
}

float PictureView::NumberAlpha() const
{
    if (zoom >= fitZoom)
        return 1.0f;
    const float t = (zoom - minZoom) / std::max(maxZoom - minZoom, 0.1f);
    // ln 11 is about 2.4, so t = 1 gives nearly full opacity and t = 0, at minZoom, gives none.
    return std::clamp(std::log(1.0f + 10.0f * std::max(t, 0.0f)) / 2.4f, 0.0f, 1.0f);
}

Point PictureView::DrawOffset() const
{
    return Point{static_cast<int>(static_cast<float>(mPanX + mDragX) * zoom),
                 static_cast<int>(static_cast<float>(mPanY + mDragY) * zoom)};
}

bool PictureView::ScreenToPicture(int x, int y, Point& out) const
{
    const float z = zoom;
    if (!(z > 0.0f))
        return false;
    const float sx = std::floor(static_cast<float>(x) - static_cast<float>(mPanX) * z);
    const float sy = std::floor(static_cast<float>(y) - static_cast<float>(mPanY) * z);
    // A bare cast would round -0.5 to pixel 0; floor gives -1, outside the picture.
    out = Point{static_cast<int>(std::floor((sx - static_cast<float>(mOriginX)) / z)),
                static_cast<int>(std::floor((sy - static_cast<float>(mOriginY)) / z))};
    return true;
}

PictureRect PictureView::ToScreen(const PictureRect& r) const
{
    const Point offset = DrawOffset();
    return PictureRect{offset.x + static_cast<int>(static_cast<float>(r.x) * zoom) + mOriginX,
                       offset.y + static_cast<int>(static_cast<float>(r.y) * zoom) + mOriginY,
                       static_cast<int>(static_cast<float>(r.w) * zoom),
                       static_cast<int>(static_cast<float>(r.h) * zoom)};
}

void PictureView::Press(int x, int y)
{
    mPressX = x;
    mPressY = y;
    mDragX = mDragY = 0;
    mPanMode = 0;
}

void PictureView::Move(int button, int x, int y)
{
    if (button == 2 && mPanMode == 0)
        mPanMode = 1;
    if (mPanMode == 1 && button != 0 && InView(x, y) && zoom > 0.0f) {
        // Measured from the press point, not the last move, so rounding does not build up.
        mDragX = static_cast<int>(static_cast<float>(x - mPressX) / zoom);
        mDragY = static_cast<int>(static_cast<float>(y - mPressY) / zoom);
    }
}

void PictureView::Release()
{
    // The sum DrawOffset scales is unchanged by this, so the picture does not jump on release.
    mPanX += mDragX;
    mPanY += mDragY;
    mPressX = mPressY = mDragX = mDragY = 0;
    mPanMode = 0;
}
