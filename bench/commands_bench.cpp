// The dispatcher's own cost: recognising a name, reading the arguments and answering, for a
// synchronous command; and the subfolder listing, which makes one metadata query per entry.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "commands/listings.h"
#include "dispatcher.h"

namespace {

class NullResponder final : public kelvo::Responder {
  public:
    void resolve(std::string json) override { benchmark::DoNotOptimize(json); }
    void reject(std::string error) override { benchmark::DoNotOptimize(error); }
};

void BM_DispatchCancelSearch(benchmark::State& state) {
    auto responder = std::make_shared<NullResponder>();
    const nlohmann::json args = {{"runId", 0}};
    for (auto _ : state) {
        kelvo::InvokeCall call{"cancel_search", args, responder, nullptr};
        benchmark::DoNotOptimize(kelvo::invoke_handler(std::move(call)));
    }
}
BENCHMARK(BM_DispatchCancelSearch);

void BM_DispatchUnknownName(benchmark::State& state) {
    auto responder = std::make_shared<NullResponder>();
    for (auto _ : state) {
        kelvo::InvokeCall call{"list_workspace_entrie_", nlohmann::json(), responder, nullptr};
        benchmark::DoNotOptimize(kelvo::invoke_handler(std::move(call)));
    }
}
BENCHMARK(BM_DispatchUnknownName);

// Arguments: the number of subfolders, then the number of files beside them.
void BM_ListSubfolders(benchmark::State& state) {
    const auto root = std::filesystem::temp_directory_path() / "kelvo-bench-subfolders";
    std::filesystem::remove_all(root);
    for (int i = 0; i < state.range(0); ++i) {
        std::filesystem::create_directories(root / ("folder" + std::to_string(i)));
    }
    for (int i = 0; i < state.range(1); ++i) {
        std::ofstream(root / ("file" + std::to_string(i) + ".txt"));
    }
    for (auto _ : state) benchmark::DoNotOptimize(kelvo::commands::list_subfolders(root.string()));
    state.SetItemsProcessed(state.iterations() * (state.range(0) + state.range(1)));
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ListSubfolders)->Args({100, 0})->Args({2000, 0})->Args({100, 5000});

}  // namespace
