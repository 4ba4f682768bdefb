#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "search/filters.h"
#include "search/match_records.h"
#include "streaming/channel.h"
#include "streaming/folder_step.h"
#include "streaming/progress_flusher.h"

namespace kelvo::streaming {

inline constexpr std::chrono::seconds HEARTBEAT_INTERVAL{1};
// Open listings a run keeps between rounds; a folder beyond it holds the rest of its listing
// in memory instead, so a run never runs out of file descriptors.
inline constexpr std::size_t MAX_OPEN_LISTINGS = 256;

// Where a run's matches go: into the "progress" messages (`emit_entries`), or into the
// run's answer (`collect_results`).
enum class RunMode : bool { emit_entries, collect_results };

// One streaming run as a command hands it over: what it looks for, where, and how.
struct StreamingSearchJob {
    std::vector<search::Filter> filters;
    std::vector<std::string> roots;
    std::shared_ptr<Channel> channel;
    std::uint64_t run_id = 0;
    std::uint64_t limit = 0;
    std::size_t threads = 1;
    std::size_t folders_per_round = 1;
};

// The body of a run's flusher thread.
using FlusherBody = std::function<std::expected<void, std::string>(
    StreamEventQueue::Receiver, std::chrono::nanoseconds, std::shared_ptr<Channel>, SteadyTime)>;

// The parts of a run that a test or benchmark replaces, to act in the middle of a run, to see
// when its flusher ends, or to run it without the file system.
struct RunParts {
    FolderStep step = scan_stream_folder;
    FlusherBody flusher = progress_flusher;
};

// Searches the trees below the roots breadth-first in rounds and sends "progress" and, last,
// "completed" messages on the channel. Answers the collected matches (empty unless the run
// collects them), or an error text when the pool cannot be had or the page's channel fails.
std::expected<search::MatchRecords, std::string> run_streaming_search(StreamingSearchJob job,
                                                                      RunMode mode,
                                                                      const RunParts& parts = {});

}  // namespace kelvo::streaming
