#pragma once
// Keeps the frame loop at the display's refresh rate when the renderer does
// not wait for vertical sync itself (no vsync asked for or granted, or a
// driver that says it syncs but returns from every present at once, as under
// Xvfb). With vsync in effect it never waits.
#include <cstdint>

class FramePacer
{
public:
    // Refresh rate in Hz (0 or less: 60) and whether the renderer reports
    // vertical sync.
    void Configure(int refreshHz, bool vsyncReported);

    // Called right after a frame was presented, with a monotonic clock in
    // microseconds. Answers how many microseconds to wait before the next
    // frame (0: go on at once).
    uint64_t AfterPresent(uint64_t nowUs);

    // True while frames are being capped.
    bool IsCapping() const { return !mVsyncReported || mVsyncIneffective; }
    uint64_t PeriodUs() const { return mPeriodUs; }

    // Presents this much shorter than the period, this many times in a row,
    // mean that a reported vsync is not in effect.
    static constexpr int kFastPresentsForNoVsync = 20;

private:
    uint64_t mPeriodUs = 1000000 / 60;
    bool mVsyncReported = false;
    bool mVsyncIneffective = false;
    int mFastPresents = 0;
    bool mHavePrevious = false;
    uint64_t mPreviousPresentUs = 0;
    // When the next frame is due while capping.
    uint64_t mDeadlineUs = 0;
};

// The pacer of the main window: configured from the current renderer and
// display, waits after a present when frames are capped.
void PaceFrameAfterPresent();
