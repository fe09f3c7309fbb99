#include "game/QuadrelHintText.h"

#include "gui/TutorialWindow.h"

#include <cstdlib>

namespace {
// One hint on screen at a time: a tutorial bubble that is up keeps this hint
// waiting, hidden, until it has gone.
bool TutorialBubbleUp()
{
    const TMyTutorialWindow* tutorial = FindTutorialWindow();
    return tutorial && tutorial->IsHintUp();
}
} // namespace

TQuadrelHintText::TQuadrelHintText(const std::vector<std::string>& lineKeys, int px, int py, int boxWidth,
                                   int boxHeight, const std::string& fontName, const ColorRGBA& textColour)
{
    (void)boxWidth, (void)boxHeight;
    if (!lineKeys.empty())
        text.SetTextKey(lineKeys[static_cast<size_t>(std::rand()) % lineKeys.size()]);
    background.SetImage("textures/gui/windows/hint");
    background.SetPosition(px, py, false);
    // The text keeps the inset from both ends of the bar; one too long for
    // a line goes on to a second.
    const int barWidth = background.GetWidth();
    text.x = px + kTextInset;
    text.y = py + kTextInset;
    text.w = barWidth > 2 * kTextInset ? barWidth - 2 * kTextInset : kTextWidth;
    text.h = kTextHeight;
    text.wrap = true;
    text.SetFont(fontName);
    text.color = textColour;
    alphaTween.Start(0.0f, 1.0f, kFadeTime, true);
    holdTween.Start(0.0f, 1.0f, kHoldTime, true);
}

bool TQuadrelHintText::Update(float dt)
{
    if (TutorialBubbleUp())
        return finished;
    switch (phase) {
    case kFadingIn:
        if (alphaTween.Update(dt))
            phase = kHolding;
        break;
    case kHolding:
        if (holdTween.Update(dt)) {
            alphaTween.Start(1.0f, 0.0f, kFadeTime, true);
            phase = kFadingOut;
        }
        break;
    case kFadingOut:
        if (alphaTween.Update(dt))
            phase = kDone;
        break;
    default:
        break;
    }
    currentAlpha = alphaTween.current;
    finished = phase == kDone;
    return finished;
}

void TQuadrelHintText::Draw(float parentAlpha)
{
    if (phase == kDone || TutorialBubbleUp())
        return;
    const float a = parentAlpha * currentAlpha;
    background.alpha = a;
    background.Draw(1.0f);
    text.alpha = a;
    text.Draw();
}
