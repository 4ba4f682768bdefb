// The per-entry tests run for every directory entry of a search, so their cost per call
// bounds how fast a walk can go once the listing is in memory.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "search/filters.h"

namespace kelvo::search {
namespace {

std::vector<std::string> sample_paths() {
    std::vector<std::string> paths;
    const char* folders[] = {"/home/me/Projects/app/src", "/var/lib/data", "/usr/share/doc/pkg"};
    const char* names[] = {"main.cpp", "Report-2024.PDF", "README",     ".gitignore",
                           "a.tar.gz", "notes.txt",       "image.JPEG", "data.json"};
    for (const char* folder : folders)
        for (const char* name : names) paths.push_back(std::string(folder) + "/" + name);
    return paths;
}

Filter row(std::string type, std::string value) {
    return Filter{std::move(type), std::move(value), std::nullopt, std::nullopt};
}

void run_matches_entry(benchmark::State& state, const std::vector<Filter>& rows) {
    const CompiledFilters filters = compile_filters(rows);
    const auto paths = sample_paths();
    std::size_t i = 0, passed = 0;
    for (auto _ : state) {
        passed += matches_entry(paths[i], false, filters);
        if (++i == paths.size()) i = 0;
    }
    benchmark::DoNotOptimize(passed);
    state.SetItemsProcessed(state.iterations());
}

void BM_MatchEntryNoFilters(benchmark::State& state) {
    run_matches_entry(state, {});
}

void BM_MatchEntryExtensions(benchmark::State& state) {
    run_matches_entry(state, {row("extension", "pdf,docx,txt,md,cpp,h,json,xml,jpeg,png")});
}

void BM_MatchEntryNameNeedle(benchmark::State& state) {
    run_matches_entry(state, {row("name_contains", "report")});
}

void BM_MatchEntryPathFilters(benchmark::State& state) {
    run_matches_entry(state, {row("exclude_path_prefix", "/proc\n/sys\n/dev\n/run"),
                              row("path_prefix", "/home"), row("path_contains", "src")});
}

BENCHMARK(BM_MatchEntryNoFilters);
BENCHMARK(BM_MatchEntryExtensions);
BENCHMARK(BM_MatchEntryNameNeedle);
BENCHMARK(BM_MatchEntryPathFilters);
BENCHMARK(BM_MatchEntryPathFilters)->Threads(4);

}  // namespace
}  // namespace kelvo::search
