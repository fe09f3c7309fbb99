// The board's short-lived effects and its view panel, stepped with fixed
// frame times.
#include "engine/motion/PathMover.h"
#include "engine/motion/Trajectory.h"
#include "game/BoardListeners.h"
#include "game/EffectGo.h"
#include "game/EffectHint.h"
#include "game/EffectRemover.h"
#include "game/OffsetTable.h"
#include "game/QuadrelHintText.h"
#include "support/RenderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

struct GoCounter : EffectGoListener
{
    int ended = 0;
    int fadeOut = 0;
    float endedAt = -1.0f;
    float fadeOutAt = -1.0f;
    float now = 0.0f;
    void OnEffectGoEnd(EffectGo*) override
    {
        ++ended;
        endedAt = now;
    }
    void OnEffectGoFadeOut(EffectGo*) override
    {
        ++fadeOut;
        fadeOutAt = now;
    }
};

struct RemoverCounter : EffectRemoverListener
{
    std::vector<int> reached;
    std::vector<float> reachedAt;
    int finished = 0;
    float now = 0.0f;
    void OnRemoverFinished(EffectRemover*) override { ++finished; }
    void OnRemoverTargetReached(EffectRemover*, int index) override
    {
        reached.push_back(index);
        reachedAt.push_back(now);
    }
};

// Runs an effect at a fixed frame time until it finishes (or the limit).
template <class Effect, class Listener>
float RunUntilFinished(Effect& effect, Listener& listener, float dt, float limit = 20.0f)
{
    float t = 0.0f;
    while (t < limit) {
        t += dt;
        listener.now = t;
        if (effect.Update(dt))
            break;
    }
    return t;
}

// Signed side of point p against the line a -> b.
float Side(const Point& a, const Point& b, const TrajectoryPoint& p)
{
    return static_cast<float>(b.x - a.x) * (p.y - a.y) - static_cast<float>(b.y - a.y) * (p.x - a.x);
}

} // namespace

TEST(EffectGoTest, FadesInHoldsAndFadesOutOnTheBoardsTimeline)
{
    GoCounter listener;
    EffectGo effect("textures/loc/levelcompletetext", 683, 384, 0.5f, &listener, 1, 1.5f);
    EXPECT_FLOAT_EQ(effect.CurrentAlpha(), 0.0f);
    const float dt = 0.01f;
    float t = 0.0f;
    for (; t < 0.405f; t += dt) {
        listener.now = t + dt;
        effect.Update(dt);
    }
    EXPECT_FLOAT_EQ(effect.CurrentAlpha(), 1.0f);
    const float end = RunUntilFinished(effect, listener, dt);
    EXPECT_EQ(listener.fadeOut, 1);
    // The second run's clock starts where the first one stopped.
    EXPECT_NEAR(listener.fadeOutAt + t, 1.0f, 0.02f);
    EXPECT_EQ(listener.ended, 1);
    EXPECT_NEAR(end + t, 2.5f, 0.03f);
    EXPECT_NEAR(effect.CurrentScale(), EffectGo::kLeavingScale, 1e-4f);
    // A finished effect answers finished again and tells nobody.
    EXPECT_TRUE(effect.Update(dt));
    EXPECT_EQ(listener.ended, 1);
    EXPECT_EQ(listener.fadeOut, 1);
}

TEST(EffectRemoverTest, EveryFlightTakesTheSameTimeAtAnyFrameRate)
{
    std::srand(7);
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 144.0f}) {
        RemoverCounter listener;
        EffectRemover effect(100, 700, {{120, 650}, {900, 80}, {400, 400}}, &listener);
        ASSERT_EQ(effect.MoverCount(), 3);
        RunUntilFinished(effect, listener, dt);
        ASSERT_EQ(listener.reached.size(), 3u) << dt;
        for (float at : listener.reachedAt)
            EXPECT_NEAR(at, 1.25f, 2.0f * dt + 0.01f) << dt;
        EXPECT_EQ(listener.finished, 1);
        EXPECT_EQ(effect.SparkCount(), 0);
        // Sparks fade over about half a second after the last arrival.
        EXPECT_TRUE(effect.Update(dt));
        EXPECT_EQ(listener.finished, 1);
        EXPECT_EQ(listener.reached.size(), 3u);
    }
}

TEST(EffectRemoverTest, NeighbouringArcsBendToOppositeSides)
{
    const Point start{100, 700};
    const std::vector<Point> targets{{600, 200}, {700, 300}};
    EffectRemover effect(start.x, start.y, targets, nullptr);
    ASSERT_EQ(effect.MoverCount(), 2);
    float sides[2];
    for (int i = 0; i < 2; ++i) {
        const Trajectory* path = effect.Mover(i).GetTrajectory();
        ASSERT_NE(path, nullptr);
        ASSERT_EQ(path->points.size(), 3u);
        sides[i] = Side(start, targets[static_cast<size_t>(i)], path->points[1]);
        EXPECT_NE(sides[i], 0.0f);
    }
    EXPECT_LT(sides[0] * sides[1], 0.0f);
}

TEST(EffectRemoverTest, EdgeCasesFinishWithoutHanging)
{
    {
        RemoverCounter listener;
        EffectRemover effect(10, 10, {}, &listener);
        EXPECT_TRUE(effect.Update(1.0f / 60.0f));
        EXPECT_EQ(listener.finished, 1);
    }
    {
        // A target on the start point is reached at once.
        RemoverCounter listener;
        EffectRemover effect(50, 60, {{50, 60}}, &listener);
        const float end = RunUntilFinished(effect, listener, 1.0f / 60.0f);
        EXPECT_LT(end, 2.0f);
        EXPECT_EQ(listener.reached, std::vector<int>{0});
        EXPECT_EQ(listener.finished, 1);
    }
}

TEST(EffectRemoverTest, SparkColoursByTarget)
{
    const unsigned int expected[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFF00FFu, 0xFF00FFFFu};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(EffectRemover::SparkColour(i), expected[i]) << i;
}

TEST(QuadrelHintTextTest, OneLineLivesFourSeconds)
{
    struct Clock
    {
        float now = 0.0f;
    } clock;
    TQuadrelHintText hint({"flyhint1"}, 12, 644, 1004, 124, "big", ColorRGBA(0, 0, 0, 1));
    EXPECT_EQ(hint.text.textKey, "flyhint1");
    EXPECT_EQ(hint.text.x, 12 + TQuadrelHintText::kTextInset);
    const float end = RunUntilFinished(hint, clock, 0.01f);
    EXPECT_NEAR(end, 4.0f, 0.04f);
    EXPECT_EQ(hint.phase, TQuadrelHintText::kDone);
}

TEST(OffsetTableTest, RefreshCentresThePointAndTellsTheListener)
{
    struct Listener : TVelmoraOffsetTableListener
    {
        int calls = 0;
        float u = -1.0f, v = -1.0f;
        void OnOffsetChosen(TVelmoraOffsetTable*, float cu, float cv) override
        {
            ++calls;
            u = cu;
            v = cv;
        }
    } listener;
    TVelmoraOffsetTable table;
    table.SetListener(&listener);
    // Without its image the panel has no size; its middle is still 0.5.
    table.SetPanelPosition(1262, 270);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_FLOAT_EQ(listener.u, 0.5f);
    EXPECT_FLOAT_EQ(listener.v, 0.5f);
    table.panelWidth = 97;
    table.panelHeight = 64;
    table.Refresh();
    EXPECT_EQ(table.pointX, 48);
    EXPECT_EQ(table.pointY, 32);
    EXPECT_FLOAT_EQ(listener.u, 48.0f / 97.0f);
}

TEST(EffectHintTest, TwentyBurstsOfSixThenFadesOut)
{
    EffectHint hint(400, 300, nullptr);
    const float dt = 1.0f / 60.0f;
    int most = 0;
    float t = 0.0f;
    int updates = 0;
    while (!hint.Update(dt) && t < 10.0f) {
        t += dt;
        ++updates;
        most = std::max(most, hint.ParticleCount());
    }
    EXPECT_EQ(most, EffectHint::kBursts * EffectHint::kSparksPerBurst);
    // The last burst comes with the twentieth update and fades for 2.5 s.
    EXPECT_NEAR(t, 19.0f * dt + RollingParticle::kFadeTime, 3.0f * dt);
    EXPECT_EQ(hint.burstsLeft, 0);
}

TEST(EffectHintTest, SparksCircleTheirCentre)
{
    RollingParticle spark(450, 350, 400, 300, 50, 0.0f);
    for (int i = 0; i < 30; ++i) {
        spark.Update(0.05f);
        const float dx = static_cast<float>(spark.posX - 400);
        const float dy = static_cast<float>(spark.posY - 300);
        // On the circle of radius 50 * sqrt(2) (integer truncation aside).
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 50.0f * std::sqrt(2.0f), 1.5f);
    }
}

// The hint's glow on screen: a bright disc at its centre whose size follows
// the first blink value (diameter in design pixels) and whose strength the
// second, with nothing drawn far from the centre.
TEST(EffectHintTest, GlowIsDrawnAtItsCentreAndPulses)
{
    RenderFixture fx(200, 200);
    std::filesystem::create_directories(fx.WorkFolder() + "/assets/textures/effect");
    std::filesystem::copy_file(std::string(RZ_SOURCE_DIR) + "/assets/textures/effect/adot_alpha.png",
                               fx.WorkFolder() + "/assets/textures/effect/adot_alpha.png");
    EffectHint hint(100, 100, nullptr);
    hint.blinkValues[0] = 20.0f;
    hint.blinkValues[1] = 120.0f;
    // Restart the pulses with these values: the glow starts at its smallest.
    hint.blink[0].Start(20.0f, 70.0f, 120.0f, 0.3f, -1);
    hint.blink[1].Start(0.5f, 0.75f, 1.0f, 0.3f, -1);

    struct Look
    {
        int width;
        int centre;
    };
    auto look = [&] {
        fx.Clear(0, 0, 0);
        hint.Draw(1.0f);
        fx.ReadBack();
        const SDL_Rect lit = fx.Bounds(0xFF000000u);
        const Rgba c = fx.At(100, 100);
        return Look{lit.w, c.r + c.g + c.b};
    };
    const Look small = look();
    ASSERT_GT(small.centre, 0) << "no glow at the centre";
    EXPECT_LE(small.width, 24);
    EXPECT_EQ(fx.At(5, 5).r + fx.At(5, 5).g + fx.At(5, 5).b, 0);

    // Half a pulse later the glow is at its largest and strongest.
    for (int i = 0; i < 18; ++i)
        hint.blink[0].Update(1.0f / 60.0f), hint.blink[1].Update(1.0f / 60.0f);
    const Look large = look();
    EXPECT_GT(large.width, small.width * 3);
    EXPECT_LE(large.width, 124);
    EXPECT_GT(large.centre, small.centre);
}
