#pragma once
// The fly-hint bubble: one of a few hint lines, chosen at random, shown in a
// bubble that fades in, holds and fades out. While a tutorial bubble is up it
// waits unseen, so only one hint shows at a time.
#include "engine/draw/Color.h"
#include "engine/draw/DrawObject.h"
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"
#include "gui/TextWidgets.h"

#include <string>
#include <vector>

class TQuadrelHintText : public DrawObject
{
public:
    enum Phase : int
    {
        kFadingIn = 0,
        kHolding = 1,
        kFadingOut = 2,
        kDone = 3,
    };

    // Width and height are accepted for the caller's layout; the bubble keeps
    // its own size.
    TQuadrelHintText(const std::vector<std::string>& lineKeys, int px, int py, int boxWidth, int boxHeight,
                     const std::string& fontName, const ColorRGBA& textColour);

    bool Update(float dt) override;
    void Draw(float parentAlpha) override;

    static constexpr float kFadeTime = 0.5f;
    static constexpr float kHoldTime = 3.0f;
    static constexpr int kTextInset = 37;
    // The text's width when the bar's image is missing.
    static constexpr int kTextWidth = 1025;
    static constexpr int kTextHeight = 44;

    StaticImage background;
    TSimpleTextImage text;
    Tween alphaTween;
    Tween holdTween;
    float currentAlpha = 0.0f;
    int phase = kFadingIn;
};
