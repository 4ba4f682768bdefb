// Listing plus the per-entry tests and result records over a generated tree of about 100,000
// entries: the inner loop of every search, without the thread pool. Reports entries per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dir_reader.h"
#include "search/filters.h"
#include "search/listed_entry.h"

namespace kelvo::search {
namespace {

// 100 folders x 10 subfolders x 100 files, plus the folders themselves: 101,100 entries.
const std::string& generated_tree() {
    static const std::string root = [] {
        const auto dir = std::filesystem::temp_directory_path() / "kelvo-bench-listing";
        const auto marker = dir / ".complete";
        if (!std::filesystem::exists(marker)) {
            std::filesystem::remove_all(dir);
            const char* exts[] = {".txt", ".pdf", ".cpp", ".json", ".jpg"};
            for (int a = 0; a < 100; ++a) {
                for (int b = 0; b < 10; ++b) {
                    const auto sub =
                        dir / ("dir" + std::to_string(a)) / ("sub" + std::to_string(b));
                    std::filesystem::create_directories(sub);
                    for (int f = 0; f < 100; ++f)
                        std::ofstream(sub / ("file" + std::to_string(f) + exts[f % 5]));
                }
            }
            std::ofstream(marker).put('x');
        }
        return dir.string();
    }();
    return root;
}

// Depth-first over the tree, each entry taken as the searches take it; returns the number of
// entries seen.
std::size_t walk(const std::string& folder, const CompiledFilters& filters, std::size_t& matched) {
    auto reader = platform::DirReader::open(folder);
    if (!reader) return 0;
    std::size_t seen = 0;
    std::vector<std::string> subfolders;
    EntryPaths paths(folder);
    // Every folder asked about, as the folder batch does; the streaming search asks the mount
    // table instead.
    const MountRoots mounts = MountRoots::every_folder();
    while (auto entry = reader->next().value_or(std::nullopt)) {
        ++seen;
        const std::string& path = paths.of(entry->name);
        ListedEntry listed = take_listed_entry(*reader, *entry, path, filters, mounts);
        if (listed.is_subfolder) subfolders.push_back(path);
        if (listed.match) ++matched;
        benchmark::DoNotOptimize(listed.match);
    }
    for (const auto& sub : subfolders) seen += walk(sub, filters, matched);
    return seen;
}

void run_walk(benchmark::State& state, std::vector<Filter> rows) {
    const std::string& root = generated_tree();
    const CompiledFilters filters = compile_filters(rows);
    std::size_t entries = 0, matched = 0;
    for (auto _ : state) entries += walk(root, filters, matched);
    state.SetItemsProcessed(static_cast<std::int64_t>(entries));
    state.counters["entries/s"] =
        benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsRate);
    state.counters["matches"] =
        static_cast<double>(matched) / static_cast<double>(state.iterations());
}

Filter row(std::string type, std::string value) {
    return Filter{std::move(type), std::move(value), std::nullopt, std::nullopt};
}

void BM_ListNameNeedleNoMatch(benchmark::State& state) {
    run_walk(state, {row("name_contains", "no-such-needle")});
}
void BM_ListExtension(benchmark::State& state) {
    run_walk(state, {row("extension", "pdf")});
}
void BM_ListSizeBound(benchmark::State& state) {
    run_walk(state, {Filter{"size_gt", "1", std::nullopt, "KB"}});
}

BENCHMARK(BM_ListNameNeedleNoMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListExtension)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListSizeBound)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo::search
