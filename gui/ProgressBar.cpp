/*
 * Animates a value between zero and maximum and draws it as a bar put together from pieces of one
 * image. SetProgress starts the tween, Update advances it and decides when the bar is complete,
 * and DrawSelf picks what to show from state and FillWidth. Completion is noticed in Update alone,
 * so a bar sent to its maximum still draws as filling until the next update.
 */
#include "gui/ProgressBar.h"

#include "gui/UiSound.h"
#include "gui/ui/UITextRecords.h"

#include <algorithm>

TProgressBarComplete::TProgressBarComplete(TMyWindow* parentWindow) : TMyWindow(parentWindow)
{
    progress.snapEqual = true;
    progress.SetValue(0.0f);
}

TProgressBarComplete::~TProgressBarComplete() = default;

TProgressBarComplete* CreateProgressBarComplete(const TUIProgressBarComplete& record, TMyWindow* parentWindow)
{
    auto* bar = new TProgressBarComplete(parentWindow);
    bar->ApplyRecord(record);
    return bar;
}

void TProgressBarComplete::ApplyRecord(const TUIProgressBarComplete& record)
{
    id = record.mId;
    name = record.mName;
    valign = record.mVAlign;
    halign = record.mHAlign;
    back.SetImage(record.mBack);
    bar.SetImage(record.mTumb);
    completeImage.SetImage(record.mComplete);
    completeSound = record.mSound;
    // A maximum of zero or less keeps the one already set, 1 by default.
    if (record.mMax > 0.0f)
        maximum = record.mMax;
    // A size of zero takes the larger of the two images, so they have to be set before this.
    const int width = record.mW != 0 ? record.mW : std::max(back.GetWidth(), bar.GetWidth());
    const int height = record.mH != 0 ? record.mH : std::max(back.GetHeight(), bar.GetHeight());
    SetRect(record.mX, record.mY, width, height);
    // The middle width gives all three boxes first; the record's own boxes then replace them one
    // by one, where both width and height are given.
    if (record.mMiddleWidth > 0)
        SetBoxes(record.mMiddleWidth, record.mBackOffX, record.mBackOffY);
    const auto take = [](UIRect& box, const UIRect& from) {
        if (from.w != 0 && from.h != 0)
            box = from;
    };
    take(startBox, record.mBoxStart);
    take(endBox, record.mBoxEnd);
    take(fillBox, record.mBoxFill);
    backOffX = record.mBackOffX;
    backOffY = record.mBackOffY;
    captionOffX = record.mCaptionOffX;
    captionOffY = record.mCaptionOffY;
    captionRect = record.mCaptionRect;
    if (!record.mText.empty()) {
        // A caption box counts when its width is not zero, and then its height is used as well.
        // Otherwise the caption gets the window's size, which SetRect has set above.
        const bool ownBox = captionRect.w != 0;
        caption = MakeCaption(record.mFont, record.mText, ownBox ? captionRect.w : w, ownBox ? captionRect.h : h,
                              record.mCaptionFlags, record.mColor);
    }
}

void TProgressBarComplete::SetBoxes(int middleWidth, int backX, int backY)
{
    const int barW = bar.GetWidth();
    const int barH = bar.GetHeight();
    // What the middle leaves over is split between both ends: a bar image 100 wide with a middle
    // of 60 gives d = 20, so the fill starts at column 20 and the end box at 80.
    const int d = (barW - middleWidth) / 2;
    startBox = UIRect{0, 0, d, barH};
    fillBox = UIRect{d, 0, middleWidth, barH};
    endBox = UIRect{middleWidth + d, 0, d, barH};
    backOffX = backX;
    backOffY = backY;
}

void TProgressBarComplete::SetProgress(float value, float time)
{
    value = std::clamp(value, 0.0f, maximum);
    // Going below the maximum reopens a completed bar, so its sound can play again. Setting the
    // maximum once more leaves it complete and silent.
    if (value < maximum && state == kComplete)
        state = kFilling;
    // Starts from the value shown now, so a change in mid-animation doesn't jump.
    progress.Start(progress.current, value, time, true);
}

int TProgressBarComplete::FillWidth() const
{
    // Written as a negation so that a maximum that is not a number gives 0 too.
    if (!(maximum > 0.0f))
        return 0;
    // With a maximum of 200, a current value of 50 and a fill box 80 wide, the part is 0.25 and
    // the width 20; fractions are dropped.
    const float part = std::clamp(progress.current / maximum, 0.0f, 1.0f);
    return static_cast<int>(part * static_cast<float>(fillBox.w));
}

bool TProgressBarComplete::Update(float dt)
{
    progress.Update(dt);
    // The state check lets the sound play once for each completion.
    if (state != kComplete && maximum > 0.0f && progress.done && progress.current >= maximum) {
        state = kComplete;
        PlayUiSound(completeSound);
    }
    return TMyWindow::Update(dt);
}

void TProgressBarComplete::DrawSelf()
{
    if (!visible)
        return;
    const int left = static_cast<int>(static_cast<float>(x) + drawOffsetX);
    const int top = static_cast<int>(static_cast<float>(y) + drawOffsetY);
    const float drawAlpha = GetParentAlpha() * alpha;
    StaticImage& backImage = state == kComplete && completeImage.texture ? completeImage : back;
    backImage.SetPosition(static_cast<float>(left + backOffX), static_cast<float>(top + backOffY), false);
    backImage.Draw(drawAlpha);
    if (state != kComplete) {
        const auto drawBox = [&](const UIRect& box, int width, int px) {
            if (width <= 0 || box.h <= 0)
                return;
            bar.SetSourceRect(static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(width),
                              static_cast<float>(box.h));
            bar.SetPosition(static_cast<float>(px), static_cast<float>(top), false);
            bar.Draw(drawAlpha);
        };
        const int f = FillWidth();
        drawBox(startBox, startBox.w, left);
        if (f > 0)
            drawBox(fillBox, f, left + startBox.w);
        // The end piece sits against the fill and moves right with it: with a start box 20 wide
        // and a fill of 30, it is drawn at left + 50.
        drawBox(endBox, endBox.w, left + f + startBox.w);
    }
    if (caption) {
        const int cx = captionRect.w != 0 ? captionRect.x : captionOffX;
        const int cy = captionRect.w != 0 ? captionRect.y : captionOffY;
        // Placed anew on each draw, so the caption follows the window and its draw offset.
        caption->x = left + cx;
        caption->y = top + cy;
        caption->alpha = drawAlpha;
        caption->DrawSelf();
    }
}
