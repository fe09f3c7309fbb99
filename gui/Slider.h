#pragma once
// A horizontal slider: a back image with a track between two margins and a
// thumb; reports its value to a slider listener while dragged and on release.
#include "engine/draw/StaticImage.h"
#include "gui/Listeners.h"
#include "gui/Window.h"

class TUIBaseSlider;

class TBaseSlider : public TMyWindow
{
public:
    explicit TBaseSlider(TMyWindow* parentWindow = nullptr);

    void ApplyRecord(const TUIBaseSlider& record);
    using TMyWindow::SetPosition;
    // The position (0..1, clamped), without telling the listener.
    virtual void SetPosition(float value);
    float GetPosition() const { return position; }
    // The position mapped into min..max (the position itself when they are equal).
    float GetValue() const;
    void SetRange(float minValue, float maxValue)
    {
        rangeMin = minValue;
        rangeMax = maxValue;
    }
    void SetSliderListener(TBaseSliderListener* value) { sliderListener = value; }
    // Design x of the thumb's centre inside the widget (0 = the widget's left).
    int ThumbCentre() const;

    void DrawSelf() override;
    bool AddDrawState(DrawState& state) const override;
    void OnMouseDown(const WindowMouseEvent& event) override;
    void OnMouseMove(const WindowMouseEvent& event) override;
    void OnMouseUp(const WindowMouseEvent& event) override;
    void OnMouseDrag(const WindowMouseEvent& event) override;
    void OnMouseLeave() override;

    float position = 0.0f;
    int backYOffset = 0;
    int margin = 0;
    int thumbYOffset = 0;
    StaticImage back;
    StaticImage thumb;
    bool dragging = false;
    int grabOffset = 0;
    float rangeMin = 0.0f;
    float rangeMax = 0.0f;
    int thumbFrameW = 0, thumbFrameH = 0;

protected:
    // The position under a local x; false when the track has no width.
    bool PositionAt(int px, float& out) const;

    TBaseSliderListener* sliderListener = nullptr;

private:
    // Puts the images where the widget draws its back and its thumb.
    void PlaceImages(StaticImage& backImage, StaticImage& thumbImage) const;
};
