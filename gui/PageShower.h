#pragma once
// A row of points, one per page, the current one highlighted; a click on a
// point selects its page. The point image's left half is the normal point,
// its right half the current-page point.
#include "engine/draw/StaticImage.h"
#include "gui/Listeners.h"
#include "gui/Window.h"

#include <vector>

class TUIMyButton;

class TPointPageShower : public TMyWindow
{
public:
    struct Point
    {
        int x = 0;
        int y = 0;
    };

    explicit TPointPageShower(TMyWindow* parentWindow = nullptr);

    // From a button record; a record without a size gets the image's size.
    void ApplyRecord(TUIMyButton& record);
    // Spreads one point per page evenly over the width (none without pages).
    void LayoutPoints();
    // The page whose point lies under the local point, or -1.
    int PageAt(int px, int py) const;
    void SetPageCount(int count) { pageCount = count < 0 ? 0 : count; }
    void SetPageListener(TPointPageShowerListener* value) { pageListener = value; }

    void DrawSelf() override;
    bool AddDrawState(DrawState& state) const override;
    void OnMouseMove(const WindowMouseEvent& event) override;
    void OnMouseUp(const WindowMouseEvent& event) override;

    StaticImage pointImage;
    int currentPage = 0;
    int pageCount = 0;
    std::vector<Point> points;

protected:
    TPointPageShowerListener* pageListener = nullptr;
};
