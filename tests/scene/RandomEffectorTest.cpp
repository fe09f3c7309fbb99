// Random effectors with a fixed seed: the programme's keys follow the order
// of draws, ranges, relative offsets, returns to start, regeneration.
#include "EffectorFixtures.h"

#include "engine/text/StringUtils.h"
#include "scene/RandomEffector.h"

#include <cstdlib>

namespace {

constexpr float kRandomStep = 0.25f;

const char* const kDrift = R"(<effector name="r" type="random" tracks="x" minmax="100,200" changes="2" dt="1" tbc="0.5" regen="0"/>)";

std::unique_ptr<TRandomEffector> LoadRandom(const std::string& xml)
{
    std::unique_ptr<TEffector> e = LoadEffector(xml);
    auto* random = dynamic_cast<TRandomEffector*>(e.get());
    if (!random)
        return nullptr;
    e.release();
    return std::unique_ptr<TRandomEffector>(random);
}

const ValueTrack& Track(const TEffector& e, int channel)
{
    return e.Channel(channel).track;
}

// The programme is predicted from the draws in their fixed order: hold,
// last hold, then per change the transition and one value per channel.
TEST(RandomEffector, FixedSeedGivesThePredictedProgramme)
{
    std::srand(1234);
    const float hold = RandomFloat(0.5f, 0.5f);
    const float lastHold = RandomFloat(0.5f, 0.5f);
    const float t1 = RandomFloat(1.0f, 1.0f);
    const float v1 = RandomFloat(100.0f, 200.0f);
    const float t2 = RandomFloat(1.0f, 1.0f);
    const float v2 = RandomFloat(100.0f, 200.0f);

    std::unique_ptr<TRandomEffector> e = LoadRandom(kDrift);
    ASSERT_TRUE(e);
    CentredTarget target(10, 20);
    std::srand(1234);
    e->SetTarget(&target);
    const ValueTrack& x = Track(*e, kChannelX);
    const float t0 = 0.0f;
    const std::vector<float> times = {t0, t0 + t1, t0 + t1 + hold, t0 + t1 + hold + t2,
                                      t0 + t1 + hold + t2 + lastHold};
    EXPECT_EQ(x.times, times);
    EXPECT_EQ(x.values, (std::vector<float>{10, v1, v1, v2, v2}));
    EXPECT_FLOAT_EQ(e->ProgrammeLength(), 3.0f);
    EXPECT_GE(v1, 100.0f);
    EXPECT_LT(v1, 200.0f);

    // Played with loop -1: 1 s to v1, hold, 1 s to v2, hold, back to the start.
    const struct
    {
        int steps;
        float x;
    } table[] = {{2, 10 + (v1 - 10) * 0.5f}, {2, v1}, {2, v1}, {2, (v1 + v2) * 0.5f}, {2, v2}, {1, v2}, {1, 10}};
    for (const auto& row : table) {
        Step(*e, row.steps, kRandomStep);
        EXPECT_NEAR(target.x, row.x, 1e-3);
        EXPECT_FLOAT_EQ(target.y, 20.0f);
    }

    // The same seed gives another effector the same programme.
    std::unique_ptr<TRandomEffector> again = LoadRandom(kDrift);
    CentredTarget other(10, 0);
    std::srand(1234);
    again->SetTarget(&other);
    EXPECT_EQ(Track(*again, kChannelX).values, x.values);
}

TEST(RandomEffector, ProgrammeShapes)
{
    struct Case
    {
        const char* name;
        const char* xml;
        std::vector<float> times;
        float length;
    };
    const Case cases[] = {
        {"LastHoldDefaultsToHold", R"(<effector type="random" tracks="x" minmax="0,1" changes="2" dt="1" tbc="0.5"/>)",
         {0, 1, 1.5f, 2.5f, 3}, 3},
        {"OnlyTheLastHoldIsLong", R"(<effector type="random" tracks="x" minmax="0,1" changes="2" dt="1" tbc="0.5" tbr="2"/>)",
         {0, 1, 1.5f, 2.5f, 4.5f}, 4.5f},
        {"RestFirst", R"(<effector type="random" tracks="x" minmax="0,1" changes="1" dt="1" tbc="0.5" tbr="2" rst="1"/>)",
         {2, 3, 5}, 5},
        {"NoChangesOneKey", R"(<effector type="random" tracks="x" minmax="0,1" changes="0" dt="1"/>)", {0}, 0},
        {"UnknownTrackSkipped", R"(<effector type="random" tracks="q,x" minmax="0,1" changes="1" dt="2"/>)", {0, 2, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TRandomEffector> e = LoadRandom(c.xml);
        CentredTarget target(3, 4);
        e->SetTarget(&target);
        EXPECT_EQ(Track(*e, kChannelX).times, c.times);
        EXPECT_FLOAT_EQ(e->ProgrammeLength(), c.length);
        EXPECT_EQ(e->mTracks, std::vector<int>{kChannelX});
    }
}

// Relative ranges are offsets around the raw position the object had when
// it was bound.
TEST(RandomEffector, RelativeStaysNearTheBoundPosition)
{
    std::srand(7);
    std::unique_ptr<TRandomEffector> e = LoadRandom(
        R"(<effector type="random" tracks="x,y" minmax="-10,10;-5,5" relative="1" changes="20" dt="0.1"/>)");
    CentredTarget target(500, 300, 200, 100); // drawn left 400, top 250
    e->SetTarget(&target);
    for (float v : Track(*e, kChannelX).values) {
        EXPECT_GE(v, 490.0f);
        EXPECT_LE(v, 510.0f);
    }
    for (float v : Track(*e, kChannelY).values) {
        EXPECT_GE(v, 295.0f);
        EXPECT_LE(v, 305.0f);
    }
    EXPECT_FLOAT_EQ(e->mStartValues[0], 500.0f);
    EXPECT_FLOAT_EQ(e->mStartValues[1], 300.0f);
}

// With "rts" the last change goes back to the start value, and every new
// programme starts from it again.
TEST(RandomEffector, ReturnToStartAcrossRegenerations)
{
    std::srand(99);
    std::unique_ptr<TRandomEffector> e = LoadRandom(
        R"(<effector type="random" tracks="o" minmax="0.2,0.6" rts="1" changes="3" dt="0.5" tbc="0.25"/>)");
    CentredTarget target(0, 0);
    target.alpha = 0.9f;
    e->SetTarget(&target);
    for (int programme = 0; programme < 3; ++programme) {
        SCOPED_TRACE(programme);
        const ValueTrack& o = Track(*e, kChannelAlpha);
        ASSERT_EQ(o.values.size(), 7u);
        EXPECT_FLOAT_EQ(o.values.front(), 0.9f);
        EXPECT_FLOAT_EQ(o.values.back(), 0.9f);
        EXPECT_FLOAT_EQ(e->ProgrammeLength(), 2.25f);
        Step(*e, 9, kRandomStep); // one programme length: regenerated
        EXPECT_NEAR(target.alpha, 0.9f, 1e-5);
    }
}

// "randomsv" draws its start values before each programme; room-file keys of
// channels it does not list are dropped at the first regeneration.
TEST(RandomEffector, OwnStartValuesRedrawnAndForeignKeysDropped)
{
    std::srand(5);
    std::unique_ptr<TRandomEffector> e = LoadRandom(
        R"(<effector type="randomsv" tracks="s" minmax="1,2" sminmax="0.5,1" dt="1" tbc="1">)"
        R"(<key id="y" time="0" value="0"/><key id="y" time="10" value="100"/></effector>)");
    ASSERT_TRUE(dynamic_cast<TRandomEffectorOwnSV*>(e.get()));
    EXPECT_EQ(e->mChanges, 1);
    CentredTarget target(0, 0);
    e->SetTarget(&target);
    std::vector<float> starts;
    for (int programme = 0; programme < 4; ++programme) {
        const float start = Track(*e, kChannelScale).values.front();
        EXPECT_GE(start, 0.5f);
        EXPECT_LT(start, 1.0f);
        starts.push_back(start);
        Step(*e, 8, kRandomStep);
    }
    EXPECT_NE(starts[0], starts[1]);
    EXPECT_FALSE(e->Channel(kChannelY).keyed);
    const float y = target.y;
    Step(*e, 8, kRandomStep);
    EXPECT_FLOAT_EQ(target.y, y);
    EXPECT_GT(y, 0.0f); // it did move before the first regeneration
}

// A stopped random effector stays stopped: its programme is not redrawn and
// restarted behind the caller's back.
TEST(RandomEffector, StopHoldsUntilStartedAgain)
{
    std::unique_ptr<TRandomEffector> e = LoadRandom(
        R"(<effector type="random" tracks="x" minmax="100,200" changes="2" dt="1" tbc="0.5" regen="1"/>)");
    CentredTarget target(10, 0);
    e->SetTarget(&target);
    Step(*e, 3, kRandomStep);
    e->Stop();
    const float held = target.x;
    Step(*e, 40, kRandomStep);
    EXPECT_FLOAT_EQ(target.x, held);
    EXPECT_FALSE(e->IsPlaying());
    e->Start();
    e->Update(kRandomStep);
    EXPECT_TRUE(e->IsPlaying());
}

TEST(RandomEffector, ClonesDrawTheirOwnProgrammes)
{
    std::unique_ptr<TRandomEffector> e = LoadRandom(kDrift);
    std::unique_ptr<TEffector> clone = e->Clone();
    auto* c = dynamic_cast<TRandomEffector*>(clone.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->mTracks, e->mTracks);
    EXPECT_EQ(c->mChanges, 2);
    std::srand(3);
    CentredTarget a(10, 0), b(40, 0);
    e->SetTarget(&a);
    c->SetTarget(&b);
    EXPECT_FLOAT_EQ(Track(*c, kChannelX).values.front(), 40.0f);
    EXPECT_NE(Track(*c, kChannelX).values[1], Track(*e, kChannelX).values[1]);
    Step(*e, 4, kRandomStep);
    Step(*c, 4, kRandomStep);
    EXPECT_NE(a.x, 10.0f);
    EXPECT_NE(b.x, 40.0f);
}

TEST(RandomEffector, HugeChangeCountIsCutAndLogged)
{
    LogCapture log;
    std::unique_ptr<TRandomEffector> e =
        LoadRandom(R"(<effector name="big" type="random" tracks="x" minmax="0,1" changes="2000000000" dt="1"/>)");
    EXPECT_EQ(e->mChanges, TRandomEffector::kMaxChanges);
    CentredTarget target(0, 0);
    e->SetTarget(&target);
    EXPECT_EQ(Track(*e, kChannelX).values.size(), 2u * TRandomEffector::kMaxChanges + 1);
    EXPECT_NE(log.Text().find("effector big: \"changes\" 2000000000 cut to 500"), std::string::npos);
}

} // namespace
