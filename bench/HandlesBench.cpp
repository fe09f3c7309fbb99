#include "engine/app/Messages.h"
#include "engine/common/CountPtr.h"
#include "engine/common/SharedPtr.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Payload
{
    virtual ~Payload() = default;
    int value = 0;
};

// Copying a SharedPtr costs a registry search; measure it with many live
// objects of the same type in the registry.
void BM_SharedPtrCopy(benchmark::State& state)
{
    std::vector<SharedPtr<Payload>> live;
    for (int i = 0; i < state.range(0); ++i)
        live.emplace_back(new Payload);
    SharedPtr<Payload> source = live[live.size() / 2];
    for (auto _ : state) {
        SharedPtr<Payload> copy(source);
        benchmark::DoNotOptimize(copy.Get());
    }
}
BENCHMARK(BM_SharedPtrCopy)->Arg(16)->Arg(1024);

void BM_CountPtrCopy(benchmark::State& state)
{
    CountPtr<Payload> source(new Payload);
    for (auto _ : state) {
        CountPtr<Payload> copy(source);
        benchmark::DoNotOptimize(copy.Get());
    }
}
BENCHMARK(BM_CountPtrCopy);

class Sink : public TMyMessageListener
{
public:
    void OnMessage(TMyMessagePtr) override { ++mCount; }
    int mCount = 0;
};

// One frame's worth of message traffic: post a batch under distinct names
// and deliver it.
void BM_MessagePostAndDeliver(benchmark::State& state)
{
    const int names = static_cast<int>(state.range(0));
    std::vector<std::string> keys;
    for (int i = 0; i < names; ++i)
        keys.push_back("msg" + std::to_string(i));
    Sink sink;
    TMessageManager* mgr = TMessageManager::Instance();
    for (const auto& k : keys)
        mgr->Subscribe(&sink, k);
    for (auto _ : state) {
        for (const auto& k : keys)
            mgr->Post(k, 0.0f);
        mgr->Update(0.016f);
    }
    benchmark::DoNotOptimize(sink.mCount);
    TMessageManager::Destroy();
}
BENCHMARK(BM_MessagePostAndDeliver)->Arg(8)->Arg(64);

} // namespace
