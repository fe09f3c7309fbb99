/*
 * Checks emitters, simple fading sprites and rings by stepping them with fixed time steps and
 * comparing counts, positions, alpha and drawn pixels with values worked out by hand. Emitter
 * tests write a small INI text, load a system from it, fire it and then update it; before firing,
 * updates emit nothing. Births follow from emission rate times elapsed time, so most expected
 * counts are simple products. Drawing tests clear or create a surface, draw, and read the pixels
 * back before looking at them. Random choices come from a generator reseeded for each emitter
 * test, and checks on scattered values use bounds instead of exact numbers.
 */
#include "support/RenderFixture.h"

#include "engine/draw/EffectChange3One.h"
#include "engine/motion/Particle.h"
#include "engine/motion/ParticleRandom.h"
#include "engine/motion/ParticleSystem.h"
#include "engine/images/TextureCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A temporary asset folder with a white 16 x 16 particle texture and an INI
// description written by each test.
class ParticleFixture : public ::testing::Test
{
protected:
    ParticleFixture() : fx(64, 64)
    {
        // The same seed before each test gives the same sequence of random numbers, whatever tests
        // ran earlier.
        ReseedParticleRandom(1234);
        RenderFixture::WritePng("dot.png", 16, 16, [](int, int) { return Rgba{255, 255, 255, 255}; });
    }

    // Loads a system from "[Default]" plus keys; the texture is "dot".
    std::unique_ptr<ParticleSystem> Make(const std::string& keys, const TexturePtr& area = TexturePtr())
    {
        // Each call overwrites the same p.ini, so one test can make several systems in turn. The
        // checks are EXPECT because gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(WriteTextFile(fx.WorkFolder() + "/assets/p.ini", "[Default]\nImageFile=dot\n" + keys));
        auto system = std::make_unique<ParticleSystem>();
        EXPECT_TRUE(system->Load("p.ini", area));
        return system;
    }

    RenderFixture fx;
};

TEST_F(ParticleFixture, ReadsTheDescriptionAndStaysStoppedUntilFired)
{
    // Some keys are left out on purpose: fParticleLifeMax and fSizeVar are missing, so the 3.0 and
    // 0.5 expected below are the defaults.
    auto s = Make("nEmission=120\nfLifetime=2.5\nfParticleLifeMin=0.5\nfSpeedMax=3\niDrawMode=1\n"
                  "colColorStartR=0.25\nSrcAreaType=2\nSrcAreaSizeX=40\nSrcAreaSizeY=20\nbUseRandomRect=0\n");
    EXPECT_EQ(s->desc.emission, 120);
    EXPECT_FLOAT_EQ(s->desc.lifetime, 2.5f);
    EXPECT_FLOAT_EQ(s->desc.particleLifeMin, 0.5f);
    EXPECT_FLOAT_EQ(s->desc.particleLifeMax, 3.0f);
    EXPECT_FLOAT_EQ(s->desc.speedMax, 3.0f);
    EXPECT_FLOAT_EQ(s->desc.sizeVar, 0.5f);
    EXPECT_FLOAT_EQ(s->desc.colorStart.r, 0.25f);
    EXPECT_EQ(s->desc.blendMode, kBlendAdd);
    EXPECT_EQ(s->areaType, kAreaEllipse);
    EXPECT_FALSE(s->randomRect);
    ASSERT_TRUE(s->texture);
    EXPECT_TRUE(s->IsStopped());
    // A whole second at 120 particles a second, yet nothing is born, because the system has not
    // been fired.
    s->Update(1.0f);
    EXPECT_EQ(s->ParticleCount(), 0);
    s->Fire(10.0f, 10.0f);
    EXPECT_FALSE(s->IsStopped());
    s->Update(0.5f);
    // 120 a second for 0.5 s gives 60. Particles born in this update are still counted at its end,
    // even though their shortest life is also 0.5 s.
    EXPECT_EQ(s->ParticleCount(), 60);
}

TEST_F(ParticleFixture, ResidueCarriesFractionsOfParticles)
{
    // A life of 100 s means no particle dies during the test, so the growth of the count equals
    // the births.
    auto s = Make("nEmission=50\nfParticleLifeMin=100\nfParticleLifeMax=100\n");
    s->Fire(0.0f, 0.0f);
    std::vector<int> born;
    int last = 0;
    for (int i = 0; i < 10; ++i) {
        // 50 a second times 0.016 s is 0.8. The running total goes 0.8, 1.6, 2.4, 3.2, 4.0, and
        // its whole part 0, 1, 2, 3, 4, which gives births of 0, 1, 1, 1, 1 before the pattern
        // starts again.
        s->Update(0.016f);
        born.push_back(s->ParticleCount() - last);
        last = s->ParticleCount();
    }
    // 0.8 particles per update: four particles in five updates.
    EXPECT_EQ(born, (std::vector<int>{0, 1, 1, 1, 1, 0, 1, 1, 1, 1}));
}

TEST_F(ParticleFixture, FiniteEmitterStopsAndItsParticlesFadeLater)
{
    auto s = Make("nEmission=10\nfLifetime=2\nfParticleLifeMin=1\nfParticleLifeMax=1\n");
    s->Fire(0.0f, 0.0f);
    // 19 steps of 0.1 s make 1.9 s, just short of the 2 s lifetime; the twentieth step reaches it
    // and stops the emitter.
    for (int i = 0; i < 19; ++i)
        s->Update(0.1f);
    EXPECT_FALSE(s->IsStopped());
    s->Update(0.1f);
    EXPECT_TRUE(s->IsStopped());
    const int left = s->ParticleCount();
    EXPECT_GT(left, 0);
    // Particles live for 1 s, so after another 0.5 s those born late are still there. The count
    // may not rise above what was left, since a stopped emitter adds none.
    s->Update(0.5f);
    EXPECT_GT(s->ParticleCount(), 0);
    EXPECT_LT(s->ParticleCount(), left + 1);
    // 1.1 s after the stop even the youngest particle has outlived its 1 s.
    s->Update(0.6f);
    EXPECT_EQ(s->ParticleCount(), 0);
}

TEST_F(ParticleFixture, NeverMoreThanFiveHundred)
{
    auto s = Make("nEmission=100000\nfParticleLifeMin=10\nfParticleLifeMax=10\n");
    s->Fire(0.0f, 0.0f);
    // 100000 a second for 0.016 s makes 1600 due, well over the limit. The long life keeps the
    // first batch alive, so the second update finds no room and must leave the count alone.
    s->Update(0.016f);
    EXPECT_EQ(s->ParticleCount(), ParticleSystem::kMaxParticles);
    s->Update(0.016f);
    EXPECT_EQ(s->ParticleCount(), ParticleSystem::kMaxParticles);
    // Far more due than any count can hold.
    auto flood = Make("nEmission=2147483647\n");
    flood->Fire(0.0f, 0.0f);
    // About 21 billion particles are due, more than a 32-bit int holds, so the limit has to apply
    // before the number is turned into a count.
    flood->Update(10.0f);
    EXPECT_EQ(flood->ParticleCount(), ParticleSystem::kMaxParticles);
}

TEST_F(ParticleFixture, TextureRectanglesMustLieOnTheTexture)
{
    // On the 16 x 16 texture, rectangles 0, 2 and 6 are kept; 2 just fits, as 8 + 8 = 16. Refused
    // are 1 (too large), 3 (three numbers), 4 (negative x), 5 (a space before the comma) and 7
    // (empty). Rectangle 8 is not kept either, although it would lie on the texture.
    auto s = Make("TextureRect0=0,0,8,8\nTextureRect1=0,0,32,32\nTextureRect2=8,8,8,8\nTextureRect3=1,2,3\n"
                  "TextureRect4=-1,0,4,4\nTextureRect5=4 ,4,4,4\nTextureRect6=2,2,2,2\nTextureRect7=\n"
                  "TextureRect8=0,0,1,1\n");
    ASSERT_EQ(s->textureRects.size(), 3u);
    // Kept rectangles close up without gaps: index 1 is TextureRect2 and index 2 is TextureRect6.
    EXPECT_EQ(s->textureRects[1].x, 8);
    EXPECT_EQ(s->textureRects[2].x, 2);
    // The centres run parallel to the rectangles, so both lists must have the same length.
    EXPECT_EQ(s->rectCentres.size(), 3u);
}

TEST_F(ParticleFixture, WithoutRectanglesAParticleShowsTheWholeTexture)
{
    auto s = Make("nEmission=60\n");
    s->Fire(0.0f, 0.0f);
    s->Update(0.1f);
    ASSERT_GT(s->ParticleCount(), 0);
    EXPECT_EQ(s->ParticleAt(0).rect.w, 16);
    EXPECT_EQ(s->ParticleAt(0).rect.h, 16);
    // -1 marks a particle with no rectangle centre of its own.
    EXPECT_EQ(s->ParticleAt(0).centreX, -1);
}

TEST_F(ParticleFixture, SequentialRectanglesTakeTurns)
{
    auto s = Make("nEmission=60\nbUseRandomRect=0\nTextureRect0=0,0,4,4\nTextureRect1=4,0,4,4\n"
                  "TextureRect2=8,0,4,4\nfParticleLifeMin=9\nfParticleLifeMax=9\n");
    s->Fire(0.0f, 0.0f);
    // 60 a second for 0.1 s gives 6 particles, two rounds of the three rectangles.
    s->Update(0.1f);
    ASSERT_EQ(s->ParticleCount(), 6);
    // The x values repeat as 0, 4, 8, so each follows from the one before as (x + 4) % 12.
    // Comparing neighbours leaves open which rectangle comes first.
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(s->ParticleAt(i).rect.x, (s->ParticleAt(i - 1).rect.x + 4) % 12);
}

// The same system stepped at 60, 30 and 144 frames a second ends up with
// its particle in the same place and with the same alpha.
TEST_F(ParticleFixture, MotionAndFadingDoNotDependOnTheFrameRate)
{
    // Equal minimum and maximum values and zero spread and variation leave nothing to chance, so
    // runs can be compared. The direction is a quarter turn in radians, which here points to the
    // right.
    const std::string keys = "nEmission=1\nfParticleLifeMin=5\nfParticleLifeMax=5\nfDirection=1.5707964\n"
                             "fSpread=0\nfSpeedMin=2\nfSpeedMax=2\ncolColorStartA=1\ncolColorEndA=0\n"
                             "fAlphaVar=0\nfGravityMin=0.5\nfGravityMax=0.5\n";
    struct Result
    {
        float x, y, alpha;
    };
    std::vector<Result> results;
    for (int fps : {60, 30, 144}) {
        auto s = Make(keys);
        s->areaType = kAreaRect; // a zero-sized rectangle: no scatter
        s->Fire(0.0f, 0.0f);
        s->Update(1.0f); // one particle is born, at the emitter
        ASSERT_EQ(s->ParticleCount(), 1);
        // With emission off no second particle can appear, so index 0 stays the same particle
        // through the run. Its life of 5 s outlasts the 2 s that follow.
        s->desc.emission = 0;
        const float dt = 1.0f / static_cast<float>(fps);
        // 2 * fps steps of 1/fps make 2 s at each rate: 120, 60 or 288 steps.
        for (int i = 0; i < 2 * fps; ++i) {
            s->Update(dt);
            s->MoveParticles(dt);
        }
        const ParticleRecord& p = s->ParticleAt(0);
        results.push_back(Result{p.x, p.y, p.color.a});
    }
    // 2 units per 1/60 s to the right for 2 s: 240 units.
    EXPECT_NEAR(results[0].x, 240.0f, 0.01f);
    // Alpha 1 to 0.005 (the least end alpha) over 5 s.
    EXPECT_NEAR(results[0].alpha, 1.0f - 0.995f * 0.4f, 0.0005f);
    for (size_t i = 1; i < results.size(); ++i) {
        EXPECT_NEAR(results[i].x, results[0].x, 0.05f);
        // Gravity integrates to within a frame's worth of each other.
        EXPECT_NEAR(results[i].y, results[0].y, 0.02f * results[0].y);
        EXPECT_NEAR(results[i].alpha, results[0].alpha, 0.001f);
    }
    // Gravity pulls towards larger y. Without this check a y near zero in all runs could pass the
    // comparison above with gravity doing nothing.
    EXPECT_GT(results[0].y, 0.0f);
}

TEST_F(ParticleFixture, OneTexelAreaTextureNeverDivides)
{
    RenderFixture::WritePng("one.png", 1, 1, [](int, int) { return Rgba{255, 255, 255, 255}; });
    TexturePtr area = LoadTextureCached("one.png");
    ASSERT_TRUE(area);
    // Area type 3 picks places from the given texture. An image of one texel has no extent to
    // scatter over, so the ten particles must sit exactly on the emitter.
    auto s = Make("nEmission=100\nSrcAreaType=3\n", area);
    s->Fire(20.0f, 30.0f);
    s->Update(0.1f);
    ASSERT_EQ(s->ParticleCount(), 10);
    for (int i = 0; i < s->ParticleCount(); ++i) {
        EXPECT_FLOAT_EQ(s->ParticleAt(i).x, 20.0f);
        EXPECT_FLOAT_EQ(s->ParticleAt(i).y, 30.0f);
    }
    // Type 3 with no texture to pick from falls back to the emitter's own position.
    auto noArea = Make("nEmission=100\nSrcAreaType=3\n");
    noArea->Fire(1.0f, 1.0f);
    noArea->Update(0.1f);
    EXPECT_FLOAT_EQ(noArea->ParticleAt(0).x, 1.0f);
}

TEST_F(ParticleFixture, OpaqueTexelsOfTheAreaTexture)
{
    // Only the column x = 5 is opaque.
    RenderFixture::WritePng("mask.png", 12, 12, [](int x, int) { return Rgba{255, 255, 255, uint8_t(x == 5 ? 255 : 0)}; });
    TexturePtr area;
    {
        // The area is a scene object's image, loaded with its alpha map.
        ScopedTextureMaps maps(true, false);
        area = LoadTextureCached("mask.png");
    }
    auto s = Make("nEmission=200\nSrcAreaType=3\n", area);
    // Firing at the origin makes a particle's x equal to the texel column it was born on.
    s->Fire(0.0f, 0.0f);
    s->Update(0.1f);
    int onColumn = 0;
    for (int i = 0; i < s->ParticleCount(); ++i)
        onColumn += s->ParticleAt(i).x == 5.0f;
    // The choice of an opaque texel may miss now and then, so nine in ten is enough: 18 of the 20
    // particles born.
    EXPECT_GE(onColumn, s->ParticleCount() * 9 / 10);
}

TEST_F(ParticleFixture, PolygonAndEllipseAreas)
{
    auto s = Make("nEmission=300\n");
    // A right triangle, closed by repeating its first point.
    s->SetSourcePolygon({Point(100, 100), Point(140, 100), Point(100, 140), Point(100, 100)});
    // The width counts both end columns: 140 - 100 + 1 = 41.
    EXPECT_FLOAT_EQ(s->areaWidth, 41.0f);
    // The polygon is stored relative to its own top left corner, so x = 140 becomes 40. Particles
    // are therefore tested against the stored polygon with the emitter at the origin.
    EXPECT_EQ(s->polygon[1].x, 40);
    s->Fire(0.0f, 0.0f);
    s->Update(0.1f);
    int inside = 0;
    for (int i = 0; i < s->ParticleCount(); ++i)
        inside += PointInPolygon(s->polygon, int(s->ParticleAt(i).x), int(s->ParticleAt(i).y));
    // With 30 particles the integer division gives 2850 / 100 = 28, which leaves room for two
    // outside.
    EXPECT_GE(inside, s->ParticleCount() * 95 / 100);

    auto e = Make("nEmission=300\nSrcAreaType=2\nSrcAreaSizeX=40\nSrcAreaSizeY=10\n");
    e->Fire(0.0f, 0.0f);
    e->Update(0.1f);
    for (int i = 0; i < e->ParticleCount(); ++i) {
        // Dividing by the half axes, 20 and 5, turns the ellipse into a unit circle, so a point
        // inside has x * x + y * y of at most 1. The extra 0.001 covers rounding.
        const float x = e->ParticleAt(i).x / 20.0f, y = e->ParticleAt(i).y / 5.0f;
        EXPECT_LE(x * x + y * y, 1.001f);
    }
    auto line = Make("nEmission=30\nSrcAreaType=2\nSrcAreaSizeX=40\n");
    line->Fire(0.0f, 0.0f);
    line->Update(0.1f); // a flat ellipse must not loop for ever
    EXPECT_EQ(line->ParticleCount(), 3);
}

TEST(PointInPolygonTest, EvenOddCrossings)
{
    // The first point is repeated at the end to close the outline, as in the triangle above.
    const std::vector<Point> square{Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10), Point(0, 0)};
    EXPECT_TRUE(PointInPolygon(square, 5, 5));
    EXPECT_FALSE(PointInPolygon(square, 15, 5));
    EXPECT_FALSE(PointInPolygon(square, -1, 5));
    // An outline without points contains nothing and must not be indexed.
    EXPECT_FALSE(PointInPolygon({}, 0, 0));
}

TEST_F(ParticleFixture, RendersTintedParticlesWhereTheyAre)
{
    // No speed, no size variation and a constant tint keep the particle a fixed 16 x 16 square of
    // red, since the green keys are left at their default.
    auto s = Make("nEmission=1\nfParticleLifeMin=5\nfParticleLifeMax=5\nfSpeedMin=0\nfSpeedMax=0\n"
                  "colColorStartR=1\ncolColorEndR=1\ncolColorStartA=1\ncolColorEndA=1\nfSizeVar=0\n");
    // As in the frame rate test, a rectangle without size keeps the particle exactly on the
    // emitter.
    s->areaType = kAreaRect;
    s->Fire(10.0f, 20.0f);
    s->Update(1.0f);
    ASSERT_EQ(s->ParticleCount(), 1);
    fx.Clear(0, 0, 0);
    // The last two arguments shift the drawing: x = 10 + 5 = 15 while y stays 20. The position is
    // the sprite's top left corner.
    s->Render(1.0f, 5.0f, 0.0f);
    fx.ReadBack();
    const SDL_Rect b = fx.Bounds(0xFF000000u);
    EXPECT_EQ(b.x, 15);
    EXPECT_EQ(b.y, 20);
    EXPECT_EQ(b.w, 16);
    EXPECT_EQ(b.h, 16);
    const Rgba c = fx.At(20, 25);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);

    s->useColour = false;
    fx.Clear(0, 0, 0);
    s->Render(0.0f, 0.0f, 0.0f); // fully transparent parent
    fx.ReadBack();
    EXPECT_EQ(fx.Bounds(0xFF000000u).w, 0);
    // Nothing was drawn by the transparent pass, so the surface is still black and needs no
    // clearing. With the tint off, the white texture shows its own green.
    s->Render(1.0f, 0.0f, 0.0f);
    fx.ReadBack();
    EXPECT_EQ(fx.At(12, 22).g, 255);
}

// ---- Simple fading sprites ----------------------------------------------

struct FadeCase
{
    const char* label;
    int fps;
    // Counts the update that reports the end as well.
    int updatesToVanish;
};

class ParticleFade : public ::testing::TestWithParam<FadeCase> {};

// A fade step of 0.1 per 1/60 s: gone after 1/6 s at any frame rate.
TEST_P(ParticleFade, GoneAfterTheSameTime)
{
    const FadeCase& c = GetParam();
    // The empty name leaves the sprite without an image; the test needs just its motion and fade.
    // The third argument is the vertical speed per 1/60 s.
    Particle p(0.0f, 0.0f, 0.5f, "", 0, 0, 0, 0);
    p.fadeStep = 0.1f;
    const float dt = 1.0f / static_cast<float>(c.fps);
    int updates = 0;
    // The limit of 1000 turns a sprite that never fades into a failure instead of a hang.
    while (!p.Update(dt) && updates < 1000)
        ++updates;
    // The loop does not count the update that returned true, hence the + 1.
    EXPECT_EQ(updates + 1, c.updatesToVanish);
    EXPECT_TRUE(p.IsFinished());
    // The distance is the same at each rate: 0.5 * 60 * 10 / 60 = 5 at 60 updates a second, and
    // 0.5 * 60 * 5 / 30 = 5 at 30.
    EXPECT_NEAR(p.posY, 0.5f * 60.0f * static_cast<float>(c.updatesToVanish) * dt, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Rates, ParticleFade,
                         ::testing::Values(FadeCase{"at_60", 60, 10}, FadeCase{"at_30", 30, 5},
                                           FadeCase{"at_120", 120, 20}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ParticleTest, FramesAdvanceEveryPeriod)
{
    Particle p(0.0f, 0.0f, 0.0f, "", 0, 0, 8, 8);
    // Without fading the sprite never finishes, so its frames can run on.
    p.fadeStep = 0.0f;
    p.frameCountTotal = 3;
    std::vector<int> frames;
    for (int i = 0; i < 8; ++i) {
        p.Update(1.0f / 60.0f);
        frames.push_back(p.frameIndex);
    }
    // The frame changes on updates 2, 4, 6 and 8, so one frame lasts two steps of 1/60 s, and
    // after the third frame the index wraps to 0.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 0, 0, 1}));
    // A long frame at 30 a second moves one frame; absurd periods end.
    p.Update(1.0f / 30.0f);
    EXPECT_EQ(p.frameIndex, 2);
    p.framePeriod = 1e-30f;
    // About 1e33 periods fit into this step. Stepping through them one by one would not end and
    // their number fits no int, yet the index must stay within the three frames.
    p.Update(1000.0f);
    EXPECT_GE(p.frameIndex, 0);
    EXPECT_LT(p.frameIndex, 3);
}

TEST(ParticleTest, DrawsItsFrameTintedAndCentred)
{
    RenderFixture fx(40, 40);
    // The right half is transparent, so a draw that took in more than the 8 x 8 frame would not
    // widen the bounds; the left edge and the centring show which frame was placed.
    RenderFixture::WritePng("strip.png", 16, 8, [](int x, int) {
        return x < 8 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
    });
    Particle p(20.0f, 20.0f, 0.0f, "strip.png", 0, 0, 8, 8);
    p.positionIsCentre = true;
    p.additive = false;
    // Opaque green: the white texture multiplied by it keeps its green and loses its red.
    p.colour = 0xFF00FF00u;
    p.Draw(1.0f);
    fx.ReadBack();
    const SDL_Rect b = fx.Bounds(0xFF000000u);
    // Centred on 20, a frame 8 wide starts at 20 - 4 = 16.
    EXPECT_EQ(b.x, 16);
    EXPECT_EQ(b.y, 16);
    EXPECT_EQ(b.w, 8);
    EXPECT_EQ(fx.At(20, 20).g, 255);
    EXPECT_EQ(fx.At(20, 20).r, 0);
}

// ---- Rings ----------------------------------------------------------------

struct RingListener : EffectChange3OneListener
{
    // One list for both callbacks, so their order can be checked as well as their number.
    std::vector<std::string> calls;
    void OnEffectFinished(EffectChange3One&) override { calls.push_back("finished"); }
    void OnEffectCyclesDone() override { calls.push_back("cycles"); }
};

TEST(EffectChange3OneTest, RepeatsThenFinishesOnce)
{
    TempDataHome home;
    EffectChange3One ring(10.0f, 10.0f, 0.5f, 2.0f, 0.8f, false);
    RingListener listener;
    ring.listener = &listener;
    ring.repeats = 2;
    // The starting scale is drawn from a small range, so the test checks bounds rather than one
    // value.
    EXPECT_GE(ring.scaleTween.current, 0.35f);
    EXPECT_LE(ring.scaleTween.current, 0.40f);
    EXPECT_FLOAT_EQ(ring.alphaTween.current, 0.8f);
    int updates = 0;
    while (!ring.Update(0.05f) && updates < 1000)
        ++updates;
    // Two cycles of 0.5 to 0.6 s each.
    EXPECT_GE(updates, 19);
    EXPECT_LE(updates, 24);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"cycles", "finished"}));
    // A finished ring keeps returning true but must not call its listener again.
    EXPECT_TRUE(ring.Update(0.05f));
    EXPECT_EQ(listener.calls.size(), 2u);
}

TEST(EffectChange3OneTest, EndlessRingAndStartDelay)
{
    TempDataHome home;
    EffectChange3One ring(0.0f, 0.0f, 0.2f, 1.0f, 1.0f, false);
    // A negative count never runs out. The loop below covers 500 s, some 2500 times the ring's 0.2
    // s.
    ring.repeats = -1;
    ring.startDelay = 0.3f;
    // 0.2 s is less than the 0.3 s delay, so the ring's own clock has not started.
    EXPECT_FALSE(ring.Update(0.2f));
    EXPECT_FLOAT_EQ(ring.elapsed, 0.0f);
    for (int i = 0; i < 10000; ++i)
        ASSERT_FALSE(ring.Update(0.05f));
}

TEST(EffectChange3OneTest, DrawsTheRingCentredAtTheTweenedScale)
{
    RenderFixture fx(64, 64);
    RenderFixture::WritePng("ring.png", 20, 20, [](int, int) { return Rgba{255, 255, 255, 255}; });
    EffectChange3One ring(32.0f, 32.0f, 1.0f, 2.0f, 1.0f, false);
    ring.additive = false;
    ring.SetImage("ring.png");
    // Replaces the random starting scale with a known range, so that the size half-way through is
    // exact.
    ring.scaleTween.Start(1.0f, 2.0f, 1.0f, true);
    ring.Update(0.5f); // scale 1.5: 30 x 30 around (32, 32)
    ring.Draw(1.0f);
    fx.ReadBack();
    const SDL_Rect b = fx.Bounds(0xFF000000u);
    // The scaled image is 20 * 1.5 = 30 wide, so its left edge lies at 32 - 15 = 17. One pixel of
    // tolerance allows for rounding at the edges.
    EXPECT_NEAR(b.x, 17, 1);
    EXPECT_NEAR(b.w, 30, 1);
    EXPECT_NEAR(b.y, 17, 1);
    // Half faded.
    EXPECT_NEAR(fx.At(32, 32).r, 128, 2);
}

} // namespace
