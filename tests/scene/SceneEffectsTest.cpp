// Scene effects stepped with a fixed dt: the blink hint's delay, pulse and
// spin, the hidden-object hint's sparkle budget and rise, the back arrow's
// lifetime.
#include "scene/SceneEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kStep = 0.01f;

// Steps until the effect reports finished; answers the seconds it took, or a
// negative value when it never finished within the bound.
template <class Effect> float RunToEnd(Effect& effect, float bound)
{
    float t = 0.0f;
    while (t < bound) {
        effect.Update(kStep);
        t += kStep;
        if (effect.IsFinished())
            return t;
    }
    return -1.0f;
}

TEST(EffectBlink, WithoutDelayGrowsThenFadesOverTwiceTheDuration)
{
    EffectBlink blink(100, 80, 2.0f, "textures/effect/single_particle", 0.0f);
    ASSERT_TRUE(blink.Started());
    const float a0 = blink.spin.current;
    EXPECT_GE(a0, 0.0f);
    EXPECT_LT(a0, 179.0f * 0.017453292f + 1e-4f);
    for (int i = 0; i < 100; ++i)
        blink.Update(kStep);
    // Half way up after one second.
    EXPECT_NEAR(blink.pulseA.Value(), 0.5f, 0.02f);
    EXPECT_NEAR(blink.pulseB.Value(), 0.5f, 0.02f);
    for (int i = 0; i < 100; ++i)
        blink.Update(kStep);
    EXPECT_NEAR(blink.pulseB.Value(), 1.0f, 0.02f);
    // The spin covers half a turn in the first duration and then rests.
    EXPECT_NEAR(blink.spin.current, a0 + 3.1415927f, 1e-3f);
    EXPECT_FALSE(blink.IsFinished());
    const float rest = RunToEnd(blink, 5.0f);
    EXPECT_NEAR(rest, 2.0f, 0.05f);
    EXPECT_NEAR(blink.pulseB.Value(), 0.0f, 1e-4f);
}

TEST(EffectBlink, StartsAfterARandomDelayWithinTheLargest)
{
    std::srand(7);
    for (int run = 0; run < 20; ++run) {
        EffectBlink blink(0, 0, 2.0f, "", 5.0f);
        EXPECT_GE(blink.startDelay, 0.0f);
        EXPECT_LT(blink.startDelay, 5.0f);
        const float delay = blink.startDelay;
        float t = 0.0f;
        while (!blink.Started() && t < 6.0f) {
            blink.Update(kStep);
            t += kStep;
        }
        if (delay > 0.0f) {
            EXPECT_NEAR(t, delay, kStep * 1.5f);
        }
        EXPECT_FALSE(blink.IsFinished());
        const float life = RunToEnd(blink, 10.0f);
        EXPECT_NEAR(life, 4.0f, 0.05f);
    }
}

TEST(EffectRoomXoHint, KeepsFifteenSparklesPerTenThousandSquareUnits)
{
    struct Case
    {
        int left, top, right, bottom, limit;
    };
    const Case cases[] = {
        {0, 0, 200, 100, 30},
        {10, 10, 110, 110, 15},
        {0, 0, 0, 100, 0},   // no area
        {50, 50, 40, 60, 0}, // reversed
        {0, 0, 33, 33, 1},
    };
    for (const Case& c : cases) {
        TEffectRoomXoHint hint(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(hint.limit, c.limit) << c.right << "x" << c.bottom;
        for (int i = 0; i < 40; ++i)
            EXPECT_FALSE(hint.Update(kStep));
        EXPECT_EQ(hint.SparkleCount(), std::min(c.limit, 40));
        EXPECT_FALSE(hint.IsFinished());
    }
}

TEST(EffectRoomXoHint, SparklesRiseFiftyToNinetyNineAndLiveTwoSeconds)
{
    std::srand(11);
    for (int run = 0; run < 20; ++run) {
        TEffectRoomXoItemHint sparkle(300, 400);
        const float delay = sparkle.startDelay;
        EXPECT_GE(delay, 0.0f);
        EXPECT_LT(delay, 1.0f);
        float t = 0.0f;
        while (!sparkle.IsFinished() && t < 5.0f) {
            sparkle.Update(kStep);
            t += kStep;
        }
        EXPECT_NEAR(t - delay, 2.0f, 0.05f);
        const float rise = 400.0f - sparkle.rise.toY;
        EXPECT_GE(rise, 50.0f);
        EXPECT_LE(rise, 99.0f);
        EXPECT_EQ(sparkle.rise.toX, 300.0f);
        // Still rising when it dies: 2 of 2.5 seconds.
        EXPECT_NEAR(sparkle.rise.currentY, 400.0f - rise * 0.8f, 3.0f);
    }
}

TEST(EffectBackHint, PulsesForItsLifetimeThenFinishes)
{
    TEffectBackHint arrow(20, 700, "textures/gui/backarrow", -3.0f);
    float lowest = 1.0f;
    float t = 0.0f;
    while (!arrow.IsFinished() && t < 10.0f) {
        arrow.Update(kStep);
        t += kStep;
        lowest = std::min(lowest, arrow.image.scaleX);
        EXPECT_LE(arrow.image.scaleX, 1.0f + 1e-4f);
    }
    EXPECT_NEAR(t, 3.0f, 0.02f);
    EXPECT_NEAR(lowest, 0.9f, 0.01f);
}

} // namespace
