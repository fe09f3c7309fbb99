// The cell-move list on its own, with sounds that only advance when the test
// says so: delays, linear motion, second motions, arrival reports, the
// "cellmove" sound and the items a cell marks.
#include "game/CellMoveList.h"
#include "sound/FakeBackend.h"
#include "sound/SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CellMoveListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fake.AddFile("assets/cellmove.ogg", 10.0f);
        sounds = ParseXml("<r><sound id=\"cellmove\" name=\"cellmove\"/></r>");
        TSoundManager::Instance()->AddSoundList("sound", sounds->RootElement(), "sound", true, 0);
    }
    void TearDown() override { TSoundManager::DestroyInstance(); }

    long CellMoveSounds() const { return std::count(fake.mStarts.begin(), fake.mStarts.end(), "assets/cellmove.ogg"); }

    struct Reports : TCellMoveListener, TCellMoveListListener
    {
        void OnCellArrived(TCellMove& cell) override { arrivals.push_back({&cell, cell.value.current}); }
        void OnAllCellsArrived(TCellMoveList&) override { ++allArrived; }
        std::vector<std::pair<const TCellMove*, float>> arrivals;
        int allArrived = 0;
    };

    FakeBackend fake;
    std::unique_ptr<TiXmlDocument> sounds;
    Reports reports;
    TCellMoveList list;
};

TEST_F(CellMoveListTest, CellsWaitTheirDelayMoveLinearlyAndReportEachArrival)
{
    list.listener = &reports;
    // A: waits 0.5 s, then 0 -> 1 in 1 s. B: 0 -> 1 in 0.5 s, then back to 0
    // in 0.5 s.
    TCellMove& a = list.AddCell();
    a.listener = &reports;
    a.items = {{1, false}, {2, false}};
    a.Start(0.0f, 1.0f, 1.0f, 0.5f);
    TCellMove& b = list.AddCell();
    b.listener = &reports;
    b.items = {{3, false}};
    b.Start(0.0f, 1.0f, 0.5f, 0.0f);
    b.ThenMoveTo(0.0f, 0.5f);

    struct Step
    {
        float a, b;
    };
    const Step expected[] = {
        {0.0f, 0.5f},  // 0.25 s: A waits
        {0.0f, 1.0f},  // 0.5 s: A's wait is over; B reaches 1 and turns back
        {0.25f, 0.5f}, // 0.75 s
        {0.5f, 0.0f},  // 1.0 s: B is back
        {0.75f, 0.0f}, // 1.25 s
        {1.0f, 0.0f},  // 1.5 s: A arrives
    };
    for (const Step& step : expected) {
        list.Update(0.25f);
        EXPECT_FLOAT_EQ(a.value.current, step.a);
        EXPECT_FLOAT_EQ(b.value.current, step.b);
    }
    using Arrival = std::pair<const TCellMove*, float>;
    EXPECT_EQ(reports.arrivals, (std::vector<Arrival>{{&b, 1.0f}, {&b, 0.0f}, {&a, 1.0f}}));
    EXPECT_TRUE(a.arrived);
    EXPECT_TRUE(b.arrived);
    // Only the cell that came to rest at 1 sounds and marks its items.
    EXPECT_EQ(CellMoveSounds(), 1);
    EXPECT_TRUE(a.items[0].marked && a.items[1].marked);
    EXPECT_FALSE(b.items[0].marked);
    EXPECT_EQ(reports.allArrived, 1);
    list.Update(0.25f);
    EXPECT_EQ(reports.allArrived, 1);
    EXPECT_EQ(reports.arrivals.size(), 3u);
}

TEST_F(CellMoveListTest, CellsArrivingTogetherSoundOnceAndAnUnstartedCellHoldsTheListOpen)
{
    list.listener = &reports;
    for (int i = 0; i < 2; ++i)
        list.AddCell().Start(0.0f, 1.0f, 0.5f, 0.0f);
    TCellMove& idle = list.AddCell();
    list.Update(0.5f);
    EXPECT_EQ(CellMoveSounds(), 1); // the second finds it playing
    EXPECT_FALSE(list.AllArrived());
    EXPECT_EQ(reports.allArrived, 0);
    EXPECT_FLOAT_EQ(idle.value.current, 0.0f);

    // Once it is started and arrives, the list is done. The sound has ended
    // by then, so it plays again.
    fake.Advance(20.0f);
    idle.Start(0.0f, 1.0f, 0.5f, 0.0f);
    list.Update(0.5f);
    EXPECT_TRUE(list.AllArrived());
    EXPECT_EQ(reports.allArrived, 1);
    EXPECT_EQ(CellMoveSounds(), 2);

    // An empty list has nothing to tell.
    TCellMoveList empty;
    empty.listener = &reports;
    empty.Update(1.0f);
    EXPECT_EQ(reports.allArrived, 1);
}

} // namespace
