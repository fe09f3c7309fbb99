// A worker thread given up together with the state it shares with its owner:
// it counts as one worker left behind, and the state outlives both the owner
// and the worker, so the worker never frees what its owner made (nor reaches
// freed memory while it still runs).
#include "engine/WorkerWait.h"
#include "support/WorkerGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

TEST(AbandonWorker, AThreadGivenUpWithItsSharedStateKeepsTheStateUntilTheProcessEnds)
{
    static WorkerGate* gate = new WorkerGate();
    static std::atomic<bool> done{false};
    gate->Close();
    auto shared = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = shared;
    std::thread worker([mine = shared]() mutable {
        gate->Hold();
        // The worker's own last look at the state, then it lets go.
        EXPECT_EQ(*mine, 7);
        mine.reset();
        done = true;
    });
    gate->WaitHeld();
    const size_t before = AbandonedWorkers();
    AbandonWorker(std::move(worker), shared);
    shared.reset();
    EXPECT_EQ(AbandonedWorkers(), before + 1);

    gate->Open();
    while (!done)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(watch.expired()) << "the state was freed with the last worker that held it";
}

} // namespace
