// The cost of the streaming search's round machinery without the file system: every folder
// step is made up (each folder "holds" four subfolders until the tree has enough folders), so
// what is measured is handing folders to the pool, getting their steps back and merging them.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

#include "streaming/run_ids.h"
#include "streaming/walk.h"

namespace {

using namespace kelvo::streaming;

class DiscardingChannel final : public Channel {
  public:
    std::expected<void, std::string> send(std::string) override { return {}; }
};

void BM_StreamingRoundsWithoutFileSystem(benchmark::State& state) {
    const auto folders = static_cast<std::size_t>(state.range(0));
    const std::size_t threads = 8, per_round = 8;
    std::size_t rounds = 0;
    for (auto _ : state) {
        std::atomic<std::size_t> made{1};
        const FolderStep fake_step = [&](FolderTask task, const kelvo::search::CompiledFilters&,
                                         std::uint64_t, ListingHold,
                                         const kelvo::search::MountRoots&,
                                         kelvo::streaming::BatchBoard*) {
            FolderScan scan;
            for (int i = 0; i < 4 && made.fetch_add(1) < folders; ++i) {
                scan.subfolders.push_back(task.path + "/" + std::to_string(i));
            }
            scan.task = std::move(task);
            scan.finished = true;
            return scan;
        };
        const RunScope run(std::nullopt);
        auto answer = run_streaming_search(
            {
                .filters = {},
                .roots = {"/"},
                .channel = std::make_shared<DiscardingChannel>(),
                .run_id = run.id(),
                .limit = 10000,
                .threads = threads,
                .folders_per_round = per_round,
            },
            RunMode::emit_entries, {.step = fake_step});
        benchmark::DoNotOptimize(answer);
        rounds += (folders + per_round - 1) / per_round;
    }
    state.counters["per_round"] = benchmark::Counter(
        static_cast<double>(rounds), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * folders));
}
BENCHMARK(BM_StreamingRoundsWithoutFileSystem)
    ->Arg(20000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
