#include "engine/app/FramePacer.h"

#include <gtest/gtest.h>

namespace {

// Runs frames that each take workUs before their present, waiting as the
// pacer says; answers the time at which the last frame was presented.
uint64_t RunFrames(FramePacer& pacer, int frames, uint64_t workUs, uint64_t start = 1000)
{
    uint64_t now = start;
    for (int i = 0; i < frames; ++i) {
        now += workUs;
        now += pacer.AfterPresent(now);
    }
    return now;
}

} // namespace

TEST(FramePacerTest, WithoutVsyncFramesRunAtTheRefreshRate)
{
    struct Case {
        const char* what;
        int hz;
        uint64_t workUs;
        uint64_t periodUs;
    };
    const Case cases[] = {
        {"60 Hz, cheap frames", 60, 300, 16666},
        {"unknown rate means 60 Hz", 0, 300, 16666},
        {"144 Hz", 144, 1000, 6944},
        {"frames cost most of the period", 60, 15000, 16666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FramePacer pacer;
        pacer.Configure(c.hz, false);
        EXPECT_TRUE(pacer.IsCapping());
        EXPECT_EQ(pacer.PeriodUs(), c.periodUs);
        const uint64_t start = 1000;
        const uint64_t end = RunFrames(pacer, 600, c.workUs, start);
        // 600 frames take 600 periods (give or take the first frame's work).
        EXPECT_NEAR(static_cast<double>(end - start), 600.0 * static_cast<double>(c.periodUs),
                    static_cast<double>(c.periodUs));
    }
}

TEST(FramePacerTest, SlowFramesAreNotDelayedAndDoNotCatchUpAfterwards)
{
    FramePacer pacer;
    pacer.Configure(60, false);
    uint64_t now = RunFrames(pacer, 10, 500);
    // A frame far longer than the period: no wait after it.
    now += 100000;
    EXPECT_EQ(pacer.AfterPresent(now), 0u);
    // The frames after it are paced again, not run back to back.
    now += 500;
    EXPECT_GT(pacer.AfterPresent(now), 15000u);
}

TEST(FramePacerTest, WorkingVsyncIsNeverDelayed)
{
    FramePacer pacer;
    pacer.Configure(60, true);
    uint64_t now = 0;
    for (int i = 0; i < 300; ++i) {
        now += 16666; // the present waited for the display
        EXPECT_EQ(pacer.AfterPresent(now), 0u);
    }
    EXPECT_FALSE(pacer.IsCapping());
}

TEST(FramePacerTest, ReportedVsyncThatDoesNotWaitIsCapped)
{
    FramePacer pacer;
    pacer.Configure(60, true);
    uint64_t now = 0;
    // A few quick frames alone (a hiccup) don't switch the cap on.
    for (int i = 0; i < FramePacer::kFastPresentsForNoVsync - 1; ++i) {
        now += 1000;
        EXPECT_EQ(pacer.AfterPresent(now), 0u);
    }
    now += 16666;
    EXPECT_EQ(pacer.AfterPresent(now), 0u);
    EXPECT_FALSE(pacer.IsCapping());
    // Presents that keep coming back at once do.
    for (int i = 0; i < FramePacer::kFastPresentsForNoVsync; ++i) {
        now += 1000;
        now += pacer.AfterPresent(now);
    }
    EXPECT_TRUE(pacer.IsCapping());
    const uint64_t start = now;
    now = RunFrames(pacer, 120, 1000, now);
    EXPECT_NEAR(static_cast<double>(now - start), 120.0 * 16666.0, 16666.0);
}
