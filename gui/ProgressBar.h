#pragma once
// A progress bar drawn from three boxes of one image (start, a fill cropped
// to the progress, end) over a back image, with a caption. When the progress
// reaches the maximum the bar completes: it plays its sound once and shows
// only the back (or its completion image) and the caption.
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"
#include "gui/TextWidgets.h"
#include "gui/Window.h"
#include "gui/ui/UIStyle.h"

#include <memory>
#include <string>

class TUIProgressBarComplete;

class TProgressBarComplete : public TMyWindow
{
public:
    enum State : int
    {
        kFilling = 0,
        kComplete = 2,
    };

    explicit TProgressBarComplete(TMyWindow* parentWindow = nullptr);
    ~TProgressBarComplete() override;

    int GetTypeId() const override { return 10; }
    // The back image is the record's "back", the bar image its "tumb"; its
    // "complete" image replaces the back once complete.
    void ApplyRecord(const TUIProgressBarComplete& record);
    // Start, fill and end boxes from a middle width M: the fill is the middle
    // M columns of the bar image, the start and end boxes the rest.
    void SetBoxes(int middleWidth, int backX, int backY);
    // Moves the progress to value (0..maximum) over time seconds.
    void SetProgress(float value, float time = 0.0f);
    float GetProgress() const { return progress.current; }
    // Width of the fill drawn now.
    int FillWidth() const;

    bool Update(float dt) override;
    void DrawSelf() override;

    std::unique_ptr<TSimpleTextImage> caption;
    int state = kFilling;
    UIRect startBox, endBox, fillBox;
    float maximum = 1.0f;
    StaticImage bar;
    StaticImage back;
    StaticImage completeImage;
    int backOffX = 0, backOffY = 0;
    Tween progress;
    std::string completeSound;
    UIRect captionRect;
    int captionOffX = 0, captionOffY = 0;
};

TProgressBarComplete* CreateProgressBarComplete(const TUIProgressBarComplete& record, TMyWindow* parentWindow);
