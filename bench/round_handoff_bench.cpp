// The cost of handing one round of folder steps to a pool and getting it back: the streaming
// search pays it once per round, thousands of times per search.
#include <benchmark/benchmark.h>

#include <functional>

#include "search/pool.h"
#include "search/worker_team.h"

namespace {

using kelvo::search::get_thread_pool;
using kelvo::search::WorkerTeam;

// A step of roughly `iterations` units of work, standing in for reading a small folder.
void work(std::int64_t iterations) {
    std::int64_t x = 0;
    for (std::int64_t i = 0; i < iterations; ++i) benchmark::DoNotOptimize(x += i);
}

void BM_RoundOnWorkerTeam(benchmark::State& state) {
    auto pool = get_thread_pool(8);
    WorkerTeam team(**pool);
    const std::int64_t units = state.range(0);
    const std::function<void(std::size_t)> step = [&](std::size_t) { work(units); };
    for (auto _ : state) team.run(8, step);
}
BENCHMARK(BM_RoundOnWorkerTeam)->Arg(0)->Arg(2000)->Arg(20000)->UseRealTime();

void BM_RoundOnParallelFor(benchmark::State& state) {
    auto pool = get_thread_pool(8);
    const std::int64_t units = state.range(0);
    for (auto _ : state) (*pool)->for_each_index(8, [&](std::size_t) { work(units); });
}
BENCHMARK(BM_RoundOnParallelFor)->Arg(0)->Arg(2000)->Arg(20000)->UseRealTime();

void BM_StepAlone(benchmark::State& state) {
    for (auto _ : state) work(state.range(0));
}
BENCHMARK(BM_StepAlone)->Arg(2000)->Arg(20000);

}  // namespace
