/*
 * Checks the message queue from posting to delivery: a message waits under its name until its
 * delay has run out, and Update then hands it to the listeners subscribed to that name. Recorder
 * listeners write what they hear to the shared gHeard, which the tests compare after each step.
 * The fixture clears that list before a test and destroys the manager after it, so queue and
 * subscriptions don't carry over. The later tests change subscriptions, listeners or the queue
 * from inside a delivery, where the manager is still walking its lists.
 */
#include "engine/app/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Everything the listeners hear, as "listener:message" lines in order.
std::vector<std::string> gHeard;

class Recorder : public TMyMessageListener
{
public:
    explicit Recorder(std::string id) : mId(std::move(id)) {}
    void OnMessage(TMyMessagePtr message) override
    {
        gHeard.push_back(mId + ":" + message->GetName());
        // Runs after the line is recorded, so a callback that unsubscribes or destroys a listener,
        // or clears the manager, can't lose the entry for this delivery.
        if (mOnMessage)
            mOnMessage(*message);
    }
    std::string GetName() override { return mId; }

    std::function<void(const TMyMessage&)> mOnMessage;

private:
    std::string mId;
};

class MessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gHeard.clear();
        mgr = TMessageManager::Instance();
    }
    // Runs after the test body's locals are gone, so Recorders declared there are destroyed while
    // the manager still exists, unless the test has destroyed it itself.
    void TearDown() override { TMessageManager::Destroy(); }

    TMessageManager* mgr = nullptr;
};

TEST_F(MessagesTest, SecondPostUnderQueuedNameIsDroppedAndFirstDelayStands)
{
    Recorder r("r");
    mgr->Subscribe(&r, "done");
    mgr->Post("done", 1.0f);
    mgr->Post("done", 0.0f);
    EXPECT_EQ(mgr->QueueSize(), 1u);
    // The main loop advances the queue twice per frame with the same step.
    // Frames of 0.125 s: the delay of one second runs out after half a second.
    for (int frame = 0; frame < 3; ++frame) {
        mgr->Update(0.125f);
        mgr->Update(0.125f);
        EXPECT_TRUE(gHeard.empty()) << "frame " << frame;
    }
    // The seventh step leaves 0.125 s and the eighth brings the delay to exactly 0. 0.125 is a
    // binary fraction, so no rounding moves the delivery to another step.
    mgr->Update(0.125f);
    EXPECT_TRUE(gHeard.empty());
    mgr->Update(0.125f);
    EXPECT_EQ(gHeard, std::vector<std::string>{"r:done"});
    EXPECT_EQ(mgr->QueueSize(), 0u);
}

struct DelayCase {
    const char* what;
    float delay;
};

// Takes WithParamInterface and not TestWithParam because MessagesTest already derives from
// ::testing::Test, and a second Test base would be ambiguous.
class DueDelayTest : public MessagesTest, public ::testing::WithParamInterface<DelayCase> {};

// A step of 0 takes nothing off the delay, so only a message that is already due goes out. NaN
// compares false with any number: a check for delay <= 0 would leave that message queued for good.
TEST_P(DueDelayTest, IsDeliveredAtTheNextUpdate)
{
    Recorder r("r");
    mgr->Subscribe(&r, "go");
    mgr->Post("go", GetParam().delay);
    EXPECT_EQ(mgr->QueueSize(), 1u);
    mgr->Update(0.0f);
    EXPECT_EQ(gHeard, std::vector<std::string>{"r:go"});
    EXPECT_EQ(mgr->QueueSize(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Delays, DueDelayTest, ::testing::Values(
    DelayCase{"zero", 0.0f},
    DelayCase{"negative", -2.5f},
    DelayCase{"tiny negative", -1e-30f},
    DelayCase{"nan", std::numeric_limits<float>::quiet_NaN()},
    DelayCase{"minus infinity", -std::numeric_limits<float>::infinity()}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& c : n)
            if (c == ' ')
                c = '_';
        return n;
    });

// 0.5 - 0.25 leaves 0.25, not yet due. The next step would reach -0.75 but the delay stops at 0,
// and further ticks keep answering true.
TEST(MyMessageTest, TickCountsDownAndStopsAtZero)
{
    TMyMessage m("m", 0.5f);
    EXPECT_FALSE(m.Tick(0.25f));
    EXPECT_FLOAT_EQ(m.GetDelay(), 0.25f);
    EXPECT_TRUE(m.Tick(1.0f));
    EXPECT_EQ(m.GetDelay(), 0.0f);
    EXPECT_TRUE(m.Tick(1.0f));
}

// Messages go out in posting order, y before x, and within each name in the order of subscribing:
// b before a for y, a before b for x.
TEST_F(MessagesTest, DeliversInPostingOrderToSubscribersInOrder)
{
    Recorder a("a"), b("b");
    mgr->Subscribe(&a, "x");
    mgr->Subscribe(&b, "x");
    mgr->Subscribe(&b, "y");
    mgr->Subscribe(&a, "y");
    mgr->Post("y", 0.0f);
    mgr->Post("late", 5.0f);
    mgr->Post("x", 0.0f);
    mgr->Update(0.01f);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"b:y", "a:y", "a:x", "b:x"}));
    EXPECT_EQ(mgr->QueueSize(), 1u); // "late" stays, in place
}

TEST_F(MessagesTest, NameMatchingIsExact)
{
    Recorder r("r");
    mgr->Subscribe(&r, "Done");
    mgr->Post("done", 0.0f);
    mgr->Post("Done ", 0.0f);
    mgr->Update(0.0f);
    EXPECT_TRUE(gHeard.empty());
    EXPECT_EQ(mgr->QueueSize(), 0u); // undelivered messages are still removed
}

TEST_F(MessagesTest, ListenerSubscribedTwiceHearsOnce)
{
    Recorder r("r");
    EXPECT_TRUE(mgr->Subscribe(&r, "n"));
    // A repeated subscription still answers true, though it adds nothing.
    EXPECT_TRUE(mgr->Subscribe(&r, "n"));
    EXPECT_EQ(mgr->SubscriptionCount(), 1u);
    mgr->Post("n", 0.0f);
    mgr->Update(0.0f);
    EXPECT_EQ(gHeard, std::vector<std::string>{"r:n"});
}

TEST_F(MessagesTest, EmptyNamesAreRefused)
{
    Recorder r("r");
    EXPECT_FALSE(mgr->Subscribe(&r, ""));
    EXPECT_EQ(mgr->SubscriptionCount(), 0u);
    EXPECT_FALSE(mgr->Enqueue(TMyMessagePtr(new TMyMessage("", 0.0f))));
    mgr->Post("", 0.0f);
    EXPECT_EQ(mgr->QueueSize(), 0u);
}

TEST_F(MessagesTest, DroppedMessageIsFreedAtOnce)
{
    mgr->Post("a", 1.0f);
    TMyMessage* duplicate = new TMyMessage("a", 0.0f);
    {
        TMyMessagePtr handle(duplicate);
        EXPECT_FALSE(mgr->Enqueue(handle));
        // A count of 1 means the refused Enqueue kept no handle of its own, so the end of this
        // scope releases the last one.
        EXPECT_EQ(TMyMessagePtr::Count(duplicate), 1);
    }
    EXPECT_EQ(TMyMessagePtr::Count(duplicate), 0);
}

TEST_F(MessagesTest, DestroyedListenerLeavesEveryNameAndEmptySubscriptionsGo)
{
    Recorder stays("stays");
    auto goes = std::make_unique<Recorder>("goes");
    mgr->Subscribe(goes.get(), "a");
    mgr->Subscribe(goes.get(), "b");
    mgr->Subscribe(&stays, "b");
    // The listener's destruction takes it off both names. "a" has no listener left and disappears,
    // while "b" stays for the other one.
    goes.reset();
    EXPECT_FALSE(mgr->FindSubscription("a"));
    ASSERT_TRUE(mgr->FindSubscription("b"));
    mgr->Post("a", 0.0f);
    mgr->Post("b", 0.0f);
    mgr->Update(0.0f);
    EXPECT_EQ(gHeard, std::vector<std::string>{"stays:b"});
}

TEST_F(MessagesTest, ListenerOutlivingTheManagerIsSafe)
{
    auto r = std::make_unique<Recorder>("r");
    mgr->Subscribe(r.get(), "a");
    // mgr dangles from here on, so the rest of the test asks only the static Exists.
    TMessageManager::Destroy();
    EXPECT_FALSE(TMessageManager::Exists());
    r.reset(); // must not recreate or touch the manager
    EXPECT_FALSE(TMessageManager::Exists());
}

// The listener removes itself from the list being delivered; b, next in that list, must not be
// skipped because of it.
TEST_F(MessagesTest, ListenerUnsubscribingItselfDuringDelivery)
{
    Recorder a("a"), b("b");
    a.mOnMessage = [&](const TMyMessage&) { mgr->Unsubscribe(&a); };
    mgr->Subscribe(&a, "m");
    mgr->Subscribe(&b, "m");
    mgr->Post("m", 0.0f);
    mgr->Update(0.0f);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"a:m", "b:m"}));
    gHeard.clear();
    mgr->Post("m", 0.0f);
    mgr->Update(0.0f);
    EXPECT_EQ(gHeard, std::vector<std::string>{"b:m"});
}

// The subscription loses its only listener while its delivery is still running, so it has to last
// until that ends and be gone once Update returns.
TEST_F(MessagesTest, LastListenerLeavingDuringDeliveryKeepsSubscriptionAlive)
{
    Recorder a("a");
    a.mOnMessage = [&](const TMyMessage&) { mgr->Unsubscribe(&a); };
    mgr->Subscribe(&a, "m");
    mgr->Post("m", 0.0f);
    mgr->Update(0.0f);
    EXPECT_EQ(gHeard, std::vector<std::string>{"a:m"});
    EXPECT_EQ(mgr->SubscriptionCount(), 0u);
}

// The victim is freed after the delivery has begun but before its turn. Calling it from a list
// copied beforehand would use a dead object.
TEST_F(MessagesTest, ListenerDestroyedByAnEarlierOneIsNotCalled)
{
    Recorder first("first");
    auto victim = std::make_unique<Recorder>("victim");
    first.mOnMessage = [&](const TMyMessage&) { victim.reset(); };
    mgr->Subscribe(&first, "boom");
    mgr->Subscribe(victim.get(), "boom");
    mgr->Post("boom", 0.0f);
    mgr->Update(0.0f);
    EXPECT_EQ(gHeard, std::vector<std::string>{"first:boom"});
}

// The callback subscribes late on both deliveries. The first time it joins too late to hear that
// message; the second time it is already subscribed and hears once.
TEST_F(MessagesTest, ListenerSubscribingDuringDeliveryWaitsForTheNextMessage)
{
    Recorder a("a"), late("late");
    a.mOnMessage = [&](const TMyMessage&) { mgr->Subscribe(&late, "m"); };
    mgr->Subscribe(&a, "m");
    mgr->Post("m", 0.0f);
    mgr->Update(0.0f);
    EXPECT_EQ(gHeard, std::vector<std::string>{"a:m"});
    mgr->Post("m", 0.0f);
    mgr->Update(0.0f);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"a:m", "a:m", "late:m"}));
}

TEST_F(MessagesTest, MessagesPostedDuringDeliveryWaitForTheNextUpdate)
{
    // Two listeners that answer each other: each update must end.
    Recorder ping("ping"), pong("pong");
    ping.mOnMessage = [&](const TMyMessage&) { mgr->Post("pong", 0.0f); };
    pong.mOnMessage = [&](const TMyMessage&) { mgr->Post("ping", 0.0f); };
    mgr->Subscribe(&ping, "ping");
    mgr->Subscribe(&pong, "pong");
    mgr->Post("ping", 0.0f);
    mgr->Update(0.0f);
    EXPECT_EQ(gHeard, std::vector<std::string>{"ping:ping"});
    mgr->Update(0.0f);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"ping:ping", "pong:pong"}));
    // The one message left is the "ping" that pong posted while answering.
    EXPECT_EQ(mgr->QueueSize(), 1u);
}

// Both messages are due in the same Update, so the clearing has to stop a pass already under way
// as well as empty the queue and the subscriptions.
TEST_F(MessagesTest, ClearDuringDeliveryDropsTheRest)
{
    Recorder a("a");
    a.mOnMessage = [&](const TMyMessage&) { mgr->Clear(); };
    mgr->Subscribe(&a, "one");
    mgr->Subscribe(&a, "two");
    mgr->Post("one", 0.0f);
    mgr->Post("two", 0.0f);
    mgr->Update(0.0f);
    EXPECT_EQ(gHeard, std::vector<std::string>{"a:one"});
    EXPECT_EQ(mgr->QueueSize(), 0u);
    EXPECT_EQ(mgr->SubscriptionCount(), 0u);
}

TEST_F(MessagesTest, ListenerKeepingTheMessageHandle)
{
    TMyMessagePtr kept;
    class Keeper : public TMyMessageListener
    {
    public:
        explicit Keeper(TMyMessagePtr& slot) : mSlot(slot) {}
        void OnMessage(TMyMessagePtr message) override { mSlot = message; }
        TMyMessagePtr& mSlot;
    } keeper(kept);
    mgr->Subscribe(&keeper, "k");
    mgr->Post("k", 0.0f);
    mgr->Update(0.0f);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetName(), "k");
    // The queue has let go of its handle by now, so the kept one is the only owner and the message
    // stays readable after delivery.
    EXPECT_EQ(TMyMessagePtr::Count(kept.Get()), 1);
}

TEST(MyMessageListenerTest, DefaultsAreHarmless)
{
    TMyMessageListener plain;
    EXPECT_EQ(plain.GetName(), "unknown");
    TMyMessagePtr m(new TMyMessage("x", 0.0f));
    plain.OnMessage(m);
    EXPECT_EQ(TMyMessagePtr::Count(m.Get()), 1);
    // This test doesn't use the fixture, so it makes sure itself that no manager is left for later
    // tests.
    TMessageManager::Destroy();
}

} // namespace
