/*
 * Loads reward records from XML and checks how they are judged against counters and saved to a
 * buffer. The fixture puts two XML files into a temporary data home and loads them into global
 * lists, which are freed after each of its tests. Rewards are judged together by CheckRewards or
 * singly by Check; both read a TRewardConnector that the test fills by hand. The outcome stays in
 * flags on the reward itself until Reset, so calls on the same reward affect each other. The tests
 * outside the fixture cover judging without stages and the saved byte layout.
 */
#include "GameTestSupport.h"
#include "engine/files/BufferBin.h"
#include "game/Rewards.h"
#include "game/Stages.h"

#include <gtest/gtest.h>

namespace {

class RewardsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once; googletest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(InstallFixture(home, "game/rewards.xml", "rewards.xml"));
        ASSERT_TRUE(InstallFixture(home, "game/stages.xml", "stages.xml"));
        LoadStages("user:stages.xml"); // 5 pictures in the usual list
        LoadRewards("user:rewards.xml");
    }
    void TearDown() override
    {
        FreeRewards();
        FreeStages();
    }

    // Destroyed with the fixture object, after TearDown, so it outlives the loaded lists.
    TempDataHome home;
};

TEST_F(RewardsTest, RecordsFromTheFile)
{
    const auto& rewards = GetRewards();
    // "Scores" (case differs) and the element without a type make none.
    ASSERT_EQ(rewards.size(), 7u);
    struct Case
    {
        bool isType;
        int kind;
        int threshold;
    };
    // Row i describes rewards[i], so the rows must keep the order of the list. The size check
    // above keeps every index in range.
    const Case cases[] = {
        {dynamic_cast<TRewardScores*>(rewards[0].get()) != nullptr, 1, 500},
        {dynamic_cast<TRewardPercentComplete*>(rewards[1].get()) != nullptr, 1, 50},
        {dynamic_cast<TReward3StarsCount*>(rewards[2].get()) != nullptr, 1, 2},
        {dynamic_cast<TRewardNotUseHint*>(rewards[3].get()) != nullptr, 1, 3},
        {dynamic_cast<TRewardNotUseShuffle*>(rewards[4].get()) != nullptr, 1, 3},
        {dynamic_cast<TRewardRemovePairs10sec*>(rewards[5].get()) != nullptr, 2, 0},
        {dynamic_cast<TRewardRemoveColls*>(rewards[6].get()) != nullptr, 2, 1},
    };
    for (size_t i = 0; i < rewards.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(cases[i].isType);
        EXPECT_EQ(rewards[i]->Kind(), cases[i].kind);
        EXPECT_EQ(rewards[i]->threshold, cases[i].threshold);
        EXPECT_FALSE(rewards[i]->earned);
    }
    // Each field has a different value, so two swapped attributes would show up.
    const TReward& first = *rewards[0];
    EXPECT_EQ(first.hint, "r_scores");
    EXPECT_EQ(first.hintComplete, "r_scores_done");
    EXPECT_EQ(first.imageName, "rewards/a");
    EXPECT_EQ(first.imageNotGetName, "rewards/a_off");
    EXPECT_EQ(first.smallName, "rewards/a_small");
    EXPECT_EQ(first.x, 10);
    EXPECT_EQ(first.y, 20);
    EXPECT_EQ(first.tipX, 30);
    EXPECT_EQ(first.tipY, 40);
    // The first record's hint and x must not carry over into the second.
    EXPECT_EQ(rewards[1]->hint, "");
    EXPECT_EQ(rewards[1]->x, 0);
}

TEST_F(RewardsTest, EarnedOnceInListOrder)
{
    TRewardConnector counters;
    std::vector<TReward*> earned;
    // The pairs reward (threshold 0) is earned at once; nothing else yet.
    EXPECT_TRUE(CheckRewards(counters, earned));
    ASSERT_EQ(earned.size(), 1u);
    EXPECT_EQ(earned[0], GetRewards()[5].get());
    EXPECT_TRUE(earned[0]->newlyEarned);

    // Two thresholds reached in the same judging, reported in list order.
    counters.modeTotal = 500;
    // Both counters equal their thresholds exactly (500 and 2), so reaching a threshold is enough.
    counters.threeStarPictures = 2;
    earned.clear();
    EXPECT_TRUE(CheckRewards(counters, earned));
    ASSERT_EQ(earned.size(), 2u);
    EXPECT_EQ(earned[0], GetRewards()[0].get());
    EXPECT_EQ(earned[1], GetRewards()[2].get());

    // Never again in the same run.
    counters.modeTotal = 5000;
    // Emptied so that the check below speaks for this call alone.
    earned.clear();
    EXPECT_FALSE(CheckRewards(counters, earned));
    EXPECT_TRUE(earned.empty());
    EXPECT_TRUE(GetRewards()[0]->earned);

    // Reset clears both flags, which the percent test relies on to judge one reward repeatedly.
    GetRewards()[0]->Reset();
    EXPECT_FALSE(GetRewards()[0]->earned);
    EXPECT_FALSE(GetRewards()[0]->newlyEarned);
}

TEST_F(RewardsTest, PercentOfTheUsualPictures)
{
    TReward& percent = *GetRewards()[1];
    struct Case
    {
        int withStars;
        bool earned;
    };
    // 5 pictures, value 50: 2 is 40 %, 3 is 60 %.
    const Case cases[] = {{0, false}, {2, false}, {3, true}};
    for (const Case& c : cases) {
        // The cases share one loaded reward, so its flags are cleared before each.
        percent.Reset();
        TRewardConnector counters;
        counters.picturesWithStars = c.withStars;
        EXPECT_EQ(percent.Check(counters), c.earned) << c.withStars;
    }
}

TEST(RewardsNoStagesTest, PercentWithoutPicturesNeverDividesByZero)
{
    TempDataHome home;
    // The stage list is global; freeing it here makes the picture count zero whatever ran before.
    FreeStages();
    ASSERT_TRUE(InstallFixture(home, "game/rewards.xml", "rewards.xml"));
    LoadRewards("user:rewards.xml");
    TRewardConnector counters;
    counters.picturesWithStars = 10;
    EXPECT_FALSE(GetRewards()[1]->Check(counters));
    FreeRewards();
    EXPECT_TRUE(GetRewards().empty());

    LoadRewards("user:missing.xml");
    EXPECT_TRUE(GetRewards().empty());
}

TEST(RewardConnectorTest, StateLayout)
{
    TRewardConnector counters;
    // Six different values make the order of the written integers visible.
    counters.modeTotal = 1;
    counters.columns = 2;
    counters.picturesWithStars = 3;
    counters.levelsWithoutShuffle = 4;
    counters.noHintLevels = 5;
    counters.threeStarPictures = 6;
    // Not part of the written state: the buffer holds six integers, and the object read back keeps
    // 0 here.
    counters.lastScore = 99;
    TBaseBuffer buffer;
    counters.Write(buffer);
    std::vector<uint8_t> expected;
    for (int v : {1, 2, 3, 4, 5, 6})
        PutInt(expected, v);
    EXPECT_EQ(buffer.Data(), expected);
    TRewardConnector back;
    back.Read(buffer);
    EXPECT_EQ(back.threeStarPictures, 6);
    EXPECT_EQ(back.columns, 2);
    EXPECT_EQ(back.lastScore, 0);

    // The base reward is never earned.
    TReward base;
    TRewardConnector all;
    all.modeTotal = all.picturesWithStars = all.threeStarPictures = 1000;
    EXPECT_FALSE(base.Check(all));
    EXPECT_FALSE(base.earned);
    EXPECT_EQ(base.Kind(), 1);

    TRewardScores reward;
    reward.earned = true;
    TBaseBuffer state;
    reward.WriteState(state);
    // The braces make a vector with one byte of value 1, not one zero byte.
    EXPECT_EQ(state.Data(), std::vector<uint8_t>{1});
    TRewardScores other;
    other.ReadState(state);
    EXPECT_TRUE(other.earned);
}

} // namespace
