#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dir_reader.h"
#include "search/filters.h"
#include "search/query.h"
#include "search/result.h"
#include "streaming/channel.h"

namespace kelvo::streaming {

inline constexpr std::size_t ROUND_ENTRY_BUDGET = 64;
inline constexpr std::chrono::seconds HEARTBEAT_INTERVAL{1};
// Open listings a run keeps between rounds; a folder beyond it holds the rest of its listing
// in memory instead, so a run never runs out of file descriptors.
inline constexpr std::size_t MAX_OPEN_LISTINGS = 256;
// Reads in a row that fail before a folder is given up as finished.
inline constexpr unsigned MAX_FAILED_READS = 8;

// One folder waiting in the queue or being scanned. Its path is bytes as the file system gave
// them; only the texts sent to the page are made valid UTF-8.
struct FolderTask {
    std::string path;
    std::optional<platform::DirReader> reader;  // absent until the folder's first step
    bool started_reported = false;
    unsigned failed_reads = 0;  // consecutive failed reads of the listing
};

// One step of one folder.
struct FolderScan {
    FolderTask task;
    std::vector<search::SearchResult> entries;
    std::vector<std::string> subfolders;
    bool finished = false;
};

// Whether an unfinished folder may keep its descriptor until its next step.
enum class ListingHold : bool { keep_open, read_into_memory };

// Reads at most ROUND_ENTRY_BUDGET entries of the folder, checking before each one that the
// run is still active. Runs on a worker thread.
FolderScan scan_stream_folder(FolderTask task, const search::CompiledFilters& filters,
                              std::uint64_t run_id, ListingHold hold = ListingHold::keep_open);

// Searches the trees below `roots` breadth-first in rounds and sends "progress" and, last,
// "completed" messages on `channel`. Answers the collected matches (empty unless
// `collect_results`), or an error text when the pool cannot be had or the page's channel fails.
std::expected<std::vector<search::SearchResult>, std::string> run_streaming_search(
    std::vector<search::Filter> filters, std::vector<std::string> roots, std::uint64_t run_id,
    std::uint64_t limit, std::size_t threads, std::size_t folders_per_round, bool emit_entries,
    bool collect_results, std::shared_ptr<Channel> channel);

// The step a run performs on each folder of a round; `scan_stream_folder` unless a test wraps
// it to act in the middle of a round.
using FolderStep = std::function<FolderScan(FolderTask, const search::CompiledFilters&,
                                            std::uint64_t, ListingHold)>;

struct StreamingSearch {
    std::vector<search::Filter> filters;
    std::vector<std::string> roots;
    std::uint64_t run_id = 0;
    std::uint64_t limit = 0;
    std::size_t threads = 1;
    std::size_t folders_per_round = 1;
    bool emit_entries = false;
    bool collect_results = false;
    std::shared_ptr<Channel> channel;
};

std::expected<std::vector<search::SearchResult>, std::string> run_streaming_search(
    StreamingSearch search, const FolderStep& step);

}  // namespace kelvo::streaming
