#pragma once
// How the colouring picture lies on screen: the view rectangle it is shown
// in, the zoom with its limits, the origin, the committed pan and the drag of
// a pan in progress, the numbers' opacity, and the mapping between screen
// points and picture pixels. Plain arithmetic, no renderer.
#include "engine/draw/Point.h"
#include "game/ColorRegion.h"

class PictureView
{
public:
    // Forgets zoom limits, pan and drag before a new picture is loaded.
    void BeginLoad();
    // Fit, zoom and limits for a picture of that size in the view rectangle
    // (fit 1 when either is empty).
    void ComputeZoomLimits(int width, int height);
    // Centres the picture of that size in the view rectangle at the zoom.
    void Place(int width, int height);
    // Back to the fit zoom with no pan, centred.
    void Reset(int width, int height);

    // Opacity of the numbers: full from the fit zoom up, fading out below it.
    float NumberAlpha() const;
    // The whole-pixel drawing offset of pan and drag at the zoom.
    Point DrawOffset() const;
    // The picture pixel under a screen point (committed pan only); false when
    // the zoom is not positive (nothing is written then).
    bool ScreenToPicture(int x, int y, Point& out) const;
    // A rectangle of picture pixels on screen, pan and drag included.
    PictureRect ToScreen(const PictureRect& pictureRect) const;
    bool InView(int x, int y) const { return rect.Contains(x, y); }

    // Pointer: a press starts afresh; a right-button move starts a pan, and
    // while panning a move with a button held inside the view drags the
    // picture; a release commits the drag.
    void Press(int x, int y);
    void Move(int button, int x, int y);
    void Release();
    bool IsPanning() const { return mPanMode == 1; }
    bool HasDrag() const { return mDragX != 0 || mDragY != 0; }

    Point Origin() const { return Point{mOriginX, mOriginY}; }
    Point Pan() const { return Point{mPanX, mPanY}; }
    void SetPan(int x, int y)
    {
        mPanX = x;
        mPanY = y;
    }

    // Where the picture is shown on screen and takes clicks (design pixels).
    PictureRect rect;
    float zoom = 1.0f;
    float maxZoom = 5.0f;
    float minZoom = 0.1f;
    float fitZoom = 1.0f;

private:
    int mOriginX = 0;
    int mOriginY = 0;
    int mPressX = 0;
    int mPressY = 0;
    int mDragX = 0;
    int mDragY = 0;
    int mPanX = 0;
    int mPanY = 0;
    int mPanMode = 0;
};
