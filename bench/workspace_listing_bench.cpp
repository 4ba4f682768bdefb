// The whole workspace listing (walk with metadata, sort, JSON) over a generated tree of about
// 20,000 entries, as one command call would do it. Reports entries per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "workspace/commands.h"

namespace kelvo::workspace {
namespace {

// 20 folders x 10 subfolders x 100 files, plus the folders themselves: 20,220 entries.
constexpr std::size_t ENTRIES = 20 + 20 * 10 + 20 * 10 * 100;

const std::string& generated_workspace() {
    static const std::string root = [] {
        const auto dir = std::filesystem::temp_directory_path() / "kelvo-bench-workspace";
        const auto ready = std::filesystem::temp_directory_path() / "kelvo-bench-workspace.ready";
        if (!std::filesystem::exists(ready)) {
            std::filesystem::remove_all(dir);
            for (int a = 0; a < 20; ++a) {
                for (int b = 0; b < 10; ++b) {
                    const auto sub =
                        dir / ("Dir" + std::to_string(a)) / ("sub" + std::to_string(b));
                    std::filesystem::create_directories(sub);
                    for (int f = 0; f < 100; ++f)
                        std::ofstream(sub / ("file" + std::to_string(f) + ".txt")) << f;
                }
            }
            std::ofstream(ready).put('x');
        }
        return dir.string();
    }();
    return root;
}

void BM_ListWorkspaceEntries(benchmark::State& state) {
    const std::string& root = generated_workspace();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto answer = list_workspace_entries(root);
        if (!answer) {
            state.SkipWithError(answer.error().c_str());
            return;
        }
        bytes = answer->size();
        benchmark::DoNotOptimize(answer->data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ENTRIES));
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ListWorkspaceEntries)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo::workspace
