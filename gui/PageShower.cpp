/*
 * Draws a horizontal row of page markers and turns a click on one into a new currentPage.
 * LayoutPoints works out marker centres in window coordinates, and PageAt and DrawSelf both read
 * them from points, so the area that reacts is the area that is drawn. Neither ApplyRecord nor
 * SetPageCount runs LayoutPoints, so it has to be called after them for the row to fit the new
 * width and count.
 */
#include "gui/PageShower.h"

#include "engine/draw/Cursors.h"
#include "engine/draw/DrawState.h"
#include "gui/ui/UIButtonRecords.h"

TPointPageShower::TPointPageShower(TMyWindow* parentWindow) : TMyWindow(parentWindow) {}

void TPointPageShower::ApplyRecord(TUIMyButton& record)
{
    // The image is set before the size is read, since a zero width or height is filled in from it.
    // The filled-in size is written to the caller's record too.
    pointImage.SetImage(record.mImage);
    valign = record.mVAlign;
    halign = record.mHAlign;
    if (record.mW == 0)
        record.mW = pointImage.GetWidth();
    if (record.mH == 0)
        record.mH = pointImage.GetHeight();
    SetRect(record.mX, record.mY, record.mW, record.mH);
    disabled = record.mDisabled;
    id = record.mId;
    name = record.mName;
    clickSound = record.mSoundMouseDown;
    enterSound = record.mSoundMouseEnter;
    leaveSound = record.mSoundMouseLeave;
    visible = record.mVisible;
    mouseReaction = record.mAllowMouseReaction;
}

void TPointPageShower::LayoutPoints()
{
    // Zero pages empties the row, and the return then keeps the division below from dividing by
    // zero.
    points.assign(static_cast<size_t>(pageCount), Point());
    if (pageCount <= 0)
        return;
    // Half the leftover goes before the first point. With w = 100 and 4 pages, step is 25 and px
    // starts at (100 - 75) / 2 = 12, giving 12, 37, 62 and 87.
    const int step = w / pageCount;
    int px = (w - step * (pageCount - 1)) / 2;
    for (Point& point : points) {
        point.x = px;
        point.y = h / 2;
        px += step;
    }
}

int TPointPageShower::PageAt(int px, int py) const
{
    if (pageCount <= 0)
        return -1;
    const int iw = pointImage.texture ? pointImage.texture->Width() : 0;
    const int ih = pointImage.texture ? pointImage.texture->Height() : 0;
    // The page count can change without a new layout, so the loop stops at the shorter of the two.
    for (size_t i = 0; i < points.size() && static_cast<int>(i) < pageCount; ++i) {
        const Point& p = points[i];
        // A marker is half the image wide, so a quarter of it lies left of the centre: an image 40
        // wide covers p.x - 10 up to, but not including, p.x + 10.
        const int left = p.x - iw / 4;
        if (left <= px && px < left + iw / 2 && p.y - ih / 2 <= py && py < p.y + ih / 2)
            return static_cast<int>(i);
    }
    return -1;
}

void TPointPageShower::DrawSelf()
{
    const int iw = pointImage.texture ? pointImage.texture->Width() : 0;
    const int ih = pointImage.texture ? pointImage.texture->Height() : 0;
    if (iw <= 0 || ih <= 0)
        return;
    const float drawAlpha = GetParentAlpha() * alpha;
    const int half = iw / 2;
    for (size_t i = 0; i < points.size() && static_cast<int>(i) < pageCount; ++i) {
        const Point& p = points[i];
        const bool current = static_cast<int>(i) == currentPage;
        // All markers share one image, so the source half is chosen again before each draw.
        pointImage.SetSourceRect(current ? static_cast<float>(half) : 0.0f, 0.0f, static_cast<float>(half),
                                 static_cast<float>(ih));
        pointImage.SetPosition(static_cast<float>(x) + drawOffsetX + static_cast<float>(p.x - half / 2),
                               static_cast<float>(y) + drawOffsetY + static_cast<float>(p.y - ih / 2), false);
        pointImage.Draw(drawAlpha);
    }
}

bool TPointPageShower::AddDrawState(DrawState& state) const
{
    if (!IsOwnClass<TPointPageShower>())
        return false;
    AddImageState(state, pointImage);
    state.Add(currentPage);
    state.Add(pageCount);
    state.Add(points.size());
    for (const Point& point : points) {
        state.Add(point.x);
        state.Add(point.y);
    }
    return true;
}

void TPointPageShower::OnMouseUp(const WindowMouseEvent& event)
{
    if (!IsActive())
        return;
    const int page = PageAt(event.x, event.y);
    if (page == -1)
        return;
    // The page listener may refuse the change; listener and parent still hear of the click. The
    // page is set first, so they already read the new one.
    if (!pageListener || pageListener->CanChangePage())
        currentPage = page;
    if (listener)
        listener->OnWindowMouseUp(this, event);
    if ((forwardBits & kForwardUp) && parent)
        parent->OnMouseUp(event);
}

void TPointPageShower::OnMouseMove(const WindowMouseEvent& event)
{
    if (!IsActive())
        return;
    // Unlike a click, a move between the points is still passed on below.
    if (PageAt(event.x, event.y) != -1)
        TGameCursors::Instance()->SetCursor("hand");
    else
        TGameCursors::Instance()->SetDefault();
    if (listener)
        listener->OnWindowMouseMove(this, event);
    if ((forwardBits & kForwardMove) && parent)
        parent->OnMouseMove(event);
}
