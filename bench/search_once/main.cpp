// Runs one search over a folder, as a whole process, and prints how many matches it found and
// how long the search itself took. For side-by-side timing with other file-finding tools.
//
//   kelvo-search-once KIND FOLDER [--name TEXT] [--ext EXT] [--size-gt BYTES]
//                     [--modified-after YYYY-MM-DD] [--files] [--threads N] [--limit N]
//                     [--repeat N]
//
// KIND is "stream" (the streaming search, messages written and dropped), "roots" (the
// recursive root search) or "batch" (the one-level folder batch). --repeat runs the search N
// times in this one process and then prints the resident memory, as a window left open for
// days would hold it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "commands/limits.h"
#include "platform/cpu.h"
#include "search/folder_batch.h"
#include "search/scan_roots.h"
#include "streaming/run_ids.h"
#include "streaming/walk.h"

namespace {

using kelvo::search::Filter;

// Builds every message, as the page's channel would receive it, and drops it.
class DiscardingChannel final : public kelvo::streaming::Channel {
  public:
    std::expected<void, std::string> send(std::string json) override {
        bytes += json.size();
        ++messages;
        last = std::move(json);  // only the flusher sends, one message at a time
        return {};
    }
    std::string last;
    std::atomic<std::size_t> bytes{0};
    std::atomic<std::size_t> messages{0};
};

struct Options {
    std::string kind;
    std::string folder;
    std::vector<Filter> filters;
    std::size_t threads = 0;
    std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    std::size_t repeat = 1;
};

[[noreturn]] void usage() {
    std::fputs(
        "usage: kelvo-search-once stream|roots|batch FOLDER [--name TEXT] [--ext EXT] "
        "[--size-gt BYTES] [--modified-after YYYY-MM-DD] [--files] [--threads N] [--limit N] "
        "[--repeat N]\n",
        stderr);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    if (argc < 3) usage();
    Options o{argv[1], argv[2], {}};
    for (int i = 3; i < argc; ++i) {
        const std::string_view flag = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage();
            return argv[++i];
        };
        if (flag == "--name") {
            o.filters.push_back(Filter{"name_contains", value(), {}, {}});
        } else if (flag == "--ext") {
            o.filters.push_back(Filter{"extension", value(), {}, {}});
        } else if (flag == "--size-gt") {
            o.filters.push_back(Filter{"size_gt", value(), {}, std::string("B")});
        } else if (flag == "--modified-after") {
            o.filters.push_back(Filter{"modified_after", value(), {}, {}});
        } else if (flag == "--files") {
            o.filters.push_back(Filter{"file_only", {}, {}, {}});
        } else if (flag == "--threads") {
            o.threads = std::stoul(value());
        } else if (flag == "--limit") {
            o.limit = std::stoull(value());
        } else if (flag == "--repeat") {
            o.repeat = std::max<std::size_t>(1, std::stoul(value()));
        } else {
            usage();
        }
    }
    return o;
}

std::size_t run(const Options& o) {
    if (o.kind == "roots") {
        return kelvo::search::scan_roots(o.filters, {kelvo::search::SearchRoot{o.folder}}, o.limit)
            .size();
    }
    if (o.kind == "batch") {
        auto answer = kelvo::search::search_folder_batch_blocking_task(
            o.filters, {o.folder}, o.limit, o.threads ? o.threads : 4);
        if (!answer) {
            std::fprintf(stderr, "%s\n", answer.error().c_str());
            std::exit(1);
        }
        return answer->entries.size();
    }
    if (o.kind != "stream") usage();
    // The thread count and folders per round that the streaming commands choose for one root.
    const unsigned threads =
        o.threads ? static_cast<unsigned>(o.threads)
                  : kelvo::commands::streaming_thread_count(kelvo::platform::processor_count());
    const std::size_t per_round = kelvo::commands::folders_per_round(threads, 1);
    auto channel = std::make_shared<DiscardingChannel>();
    const kelvo::streaming::RunScope run(std::nullopt);
    auto answer = kelvo::streaming::run_streaming_search(
        {
            .filters = o.filters,
            .roots = {o.folder},
            .channel = channel,
            .run_id = run.id(),
            .limit = o.limit,
            .threads = threads,
            .folders_per_round = per_round,
        },
        kelvo::streaming::RunMode::emit_entries);
    if (!answer) {
        std::fprintf(stderr, "%s\n", answer.error().c_str());
        std::exit(1);
    }
    if (o.repeat == 1) {
        std::fprintf(stderr, "messages=%zu bytes=%zu last=%s\n", channel->messages.load(),
                     channel->bytes.load(), channel->last.c_str());
    }
    return 0;
}

// The "VmRSS:" line of /proc/self/status, e.g. "VmRSS:\t   11264 kB".
std::string resident_size() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return line;
    }
    return "VmRSS: unknown";
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    const auto start = std::chrono::steady_clock::now();
    std::size_t found = 0;
    for (std::size_t i = 0; i < options.repeat; ++i) {
        found = run(options);
        if (i == 0 && options.repeat > 1) std::printf("runs=1 %s\n", resident_size().c_str());
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%s found=%zu seconds=%.4f\n", options.kind.c_str(), found,
                std::chrono::duration<double>(elapsed).count());
    if (options.repeat > 1) std::printf("runs=%zu %s\n", options.repeat, resident_size().c_str());
    return 0;
}
