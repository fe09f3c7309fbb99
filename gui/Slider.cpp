/*
 * Holds a position from 0 to 1 and converts it to a thumb place on a track and back from the
 * mouse. The track is the window's width less the margin on both sides; PositionAt and ThumbCentre
 * are each other's inverse along it, apart from rounding. Pressing moves the thumb without telling
 * the listener, dragging reports changes, and letting go reports the final value and then the
 * release.
 */
#include "gui/Slider.h"

#include "engine/draw/Cursors.h"
#include "engine/draw/DrawState.h"
#include "gui/ui/UITextRecords.h"

#include <algorithm>
#include <cstdlib>

TBaseSlider::TBaseSlider(TMyWindow* parentWindow) : TMyWindow(parentWindow) {}

void TBaseSlider::ApplyRecord(const TUIBaseSlider& record)
{
    id = record.mId;
    name = record.mName;
    position = std::clamp(record.mValue, 0.0f, 1.0f);
    backYOffset = record.mYOffset;
    margin = record.mXOffset;
    thumbYOffset = record.mYTumbOffset;
    back.SetImage(record.mImage);
    thumb.SetImage(record.mTumb);
    x = record.mX;
    y = record.mY;
    // The window is as large as the back image, which therefore has to be set first.
    w = back.GetWidth();
    h = back.GetHeight();
    thumbFrameW = record.mTumbW;
    thumbFrameH = record.mTumbH;
    // Without a frame width the whole thumb image is drawn.
    if (thumbFrameW > 0)
        thumb.SetSourceRect(0.0f, 0.0f, static_cast<float>(thumbFrameW), static_cast<float>(thumbFrameH));
}

void TBaseSlider::SetPosition(float value)
{
    position = std::clamp(value, 0.0f, 1.0f);
}

float TBaseSlider::GetValue() const
{
    // Equal ends stand for no range, and the bare position is returned. With a range of 10 to 30,
    // a position of 0.25 gives 15.
    if (rangeMin == rangeMax)
        return position;
    return rangeMin + (rangeMax - rangeMin) * position;
}

bool TBaseSlider::PositionAt(int px, float& out) const
{
    const int track = w - 2 * margin;
    // A back image no wider than both margins has no track to slide along.
    if (track <= 0)
        return false;
    // With w = 220 and a margin of 10 the track is 200, so px = 60 gives 50 / 200 = 0.25. Beyond
    // the track the result stays at 0 or 1.
    out = std::clamp(static_cast<float>(px - margin) / static_cast<float>(track), 0.0f, 1.0f);
    return true;
}

int TBaseSlider::ThumbCentre() const
{
    // Without a track the thumb rests at the margin. In the example of w = 220 and margin 10, a
    // position of 0.25 puts it at 60.
    const int track = std::max(w - 2 * margin, 0);
    return margin + static_cast<int>(static_cast<float>(track) * position);
}

// Shared by DrawSelf and AddDrawState so that both arrive at the same places. It moves the images
// passed in, which may be copies, and cuts the window's place to whole pixels.
void TBaseSlider::PlaceImages(StaticImage& backImage, StaticImage& thumbImage) const
{
    const int left = static_cast<int>(static_cast<float>(x) + drawOffsetX);
    const int top = static_cast<int>(static_cast<float>(y) + drawOffsetY);
    backImage.SetPosition(static_cast<float>(left), static_cast<float>(top + backYOffset), false);
    thumbImage.SetPosition(static_cast<float>(ThumbCentre() - thumb.GetWidth() / 2 + left),
                           static_cast<float>(top + thumbYOffset), false);
}

void TBaseSlider::DrawSelf()
{
    const float drawAlpha = GetParentAlpha() * alpha;
    PlaceImages(back, thumb);
    back.Draw(drawAlpha);
    thumb.Draw(drawAlpha);
}

bool TBaseSlider::AddDrawState(DrawState& state) const
{
    if (!IsOwnClass<TBaseSlider>())
        return false;
    // The images where the next draw puts them: a thumb moved since the last
    // draw (a new position) is folded in where it will show, so the frame
    // drawn with it is kept as drawn.
    StaticImage placedBack = back;
    StaticImage placedThumb = thumb;
    PlaceImages(placedBack, placedThumb);
    placedBack.UpdateTransform();
    placedThumb.UpdateTransform();
    AddImageState(state, placedBack);
    AddImageState(state, placedThumb);
    state.Add(position);
    for (int v : {backYOffset, margin, thumbYOffset, thumbFrameW, thumbFrameH})
        state.Add(v);
    return true;
}

void TBaseSlider::OnMouseDown(const WindowMouseEvent& event)
{
    float value = position;
    // The thumb jumps to the pointer; without a track the position stays as it was.
    if (PositionAt(event.x, value))
        position = value;
    dragging = true;
    grabOffset = event.x - ThumbCentre();
}

void TBaseSlider::OnMouseDrag(const WindowMouseEvent& event)
{
    float value = position;
    // Pulling on past an end gives the same clamped value, so the listener isn't called again for
    // it.
    if (!PositionAt(event.x, value) || value == position)
        return;
    position = value;
    if (sliderListener)
        sliderListener->OnSliderChange(id, GetValue(), this);
}

void TBaseSlider::OnMouseUp(const WindowMouseEvent& event)
{
    (void)event;
    dragging = false;
    TGameCursors::Instance()->SetDefault();
    if (sliderListener) {
        // Sent even when nothing changed since the last drag: after a plain click this is the
        // first the listener hears of the new position.
        sliderListener->OnSliderChange(id, GetValue(), this);
        sliderListener->OnSliderRelease(id, GetValue(), this);
    }
}

void TBaseSlider::OnMouseMove(const WindowMouseEvent& event)
{
    // At least 1, so a thumb without an image can still be pointed at. Up and down, the window's
    // whole height counts, not the thumb's.
    const int half = std::max(thumb.GetWidth() / 2, 1);
    const bool onThumb = std::abs(event.x - ThumbCentre()) <= half && event.y >= 0 && event.y < h;
    if (onThumb)
        TGameCursors::Instance()->SetCursor("drag");
    else
        TGameCursors::Instance()->SetDefault();
}

void TBaseSlider::OnMouseLeave()
{
    // During a drag the cursor is kept outside the window too; OnMouseUp puts it back.
    if (!dragging)
        TGameCursors::Instance()->SetDefault();
}
