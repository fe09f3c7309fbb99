// Workers given up: each kind (a thread alone, a thread with the state it
// shares with its owner, a future, a shared future) counts as given up for
// good, and as still busy exactly while it runs: held, it is counted; once
// it came back, it is not, so the count of workers left behind at the end
// holds only those still running then. A thread given up with its shared
// state keeps the state until the process ends, so the worker never frees
// what its owner made (nor reaches freed memory while it still runs).
#include "engine/work/WorkerWait.h"
#include "support/HangGuard.h"
#include "support/WorkerGate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

enum class WorkerKind { Thread, ThreadWithState, Future, SharedFuture };

struct AbandonCase
{
    const char* name;
    WorkerKind kind;
    // The worker comes back before it is given up (else after).
    bool backBeforeGivenUp;
};

const AbandonCase kCases[] = {
    {"ThreadHeld", WorkerKind::Thread, false},
    {"ThreadWithStateHeld", WorkerKind::ThreadWithState, false},
    {"FutureHeld", WorkerKind::Future, false},
    {"SharedFutureHeld", WorkerKind::SharedFuture, false},
    {"ThreadBackFirst", WorkerKind::Thread, true},
    {"FutureBackFirst", WorkerKind::Future, true},
};

class AbandonWorkerTest : public ::testing::TestWithParam<AbandonCase>
{
};

// A gate for the whole process: a worker may reach it after its test.
WorkerGate& Gate()
{
    static WorkerGate* gate = new WorkerGate();
    return *gate;
}

TEST_P(AbandonWorkerTest, AWorkerIsCountedBusyOnlyWhileItRuns)
{
    const AbandonCase& c = GetParam();
    const HangGuard deadline(std::string("a worker given up: ") + c.name, std::chrono::minutes(5));
    WaitUntilNoAbandonedWorkerIsBusy();
    const size_t givenUpBefore = AbandonedWorkers();

    if (!c.backBeforeGivenUp)
        Gate().Close();
    auto shared = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = shared;
    auto work = [mine = shared]() mutable {
        Gate().Hold();
        // The worker's own last look at the state, then it lets go.
        EXPECT_EQ(*mine, 7);
        mine.reset();
    };
    // The worker, and how to give it up (once it came back, when the case
    // says so).
    TWorkerThread thread;
    std::future<void> future;
    if (c.kind == WorkerKind::Thread || c.kind == WorkerKind::ThreadWithState)
        thread = TWorkerThread("a test worker", "the test has none", std::move(work));
    else
        future = std::async(std::launch::async, std::move(work));
    if (c.backBeforeGivenUp) {
        if (future.valid())
            future.wait();
        while (!thread.Returned())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    switch (c.kind) {
    case WorkerKind::Thread:
        AbandonWorker(std::move(thread));
        break;
    case WorkerKind::ThreadWithState:
        AbandonWorker(std::move(thread), shared);
        break;
    case WorkerKind::Future:
        AbandonWorker(std::move(future));
        break;
    case WorkerKind::SharedFuture:
        AbandonWorker(future.share());
        break;
    }
    shared.reset();
    EXPECT_EQ(AbandonedWorkers(), givenUpBefore + 1);

    if (c.backBeforeGivenUp) {
        EXPECT_EQ(AbandonedWorkersStillBusy(), 0u) << "a worker that came back is counted as busy";
    } else {
        Gate().WaitHeld();
        EXPECT_EQ(AbandonedWorkersStillBusy(), 1u) << "a worker held is not counted as busy";
        Gate().Open();
        // Let go, it comes back: one still counted busy then is a hang here.
        WaitUntilNoAbandonedWorkerIsBusy();
    }
    // Given up is given up for good: the program still ends without its
    // exit handlers.
    EXPECT_EQ(AbandonedWorkers(), givenUpBefore + 1);
    if (c.kind == WorkerKind::ThreadWithState) {
        EXPECT_FALSE(watch.expired()) << "the state was freed with the last worker that held it";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, AbandonWorkerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AbandonCase>& info) { return std::string(info.param.name); });

TEST(AbandonWorker, AWorkerThatNeverStartedIsNotGivenUp)
{
    const size_t before = AbandonedWorkers();
    AbandonWorker(TWorkerThread());
    AbandonWorker(std::future<void>());
    EXPECT_EQ(AbandonedWorkers(), before);
}

} // namespace
