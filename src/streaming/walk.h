#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "search/filters.h"
#include "search/match_records.h"
#include "streaming/channel.h"
#include "streaming/folder_step.h"

namespace kelvo::streaming {

inline constexpr std::chrono::seconds HEARTBEAT_INTERVAL{1};
// Open listings a run keeps between rounds; a folder beyond it holds the rest of its listing
// in memory instead, so a run never runs out of file descriptors.
inline constexpr std::size_t MAX_OPEN_LISTINGS = 256;

// Where a run's matches go: into the "progress" messages, or into the run's answer.
enum class RunMode : bool { stream_matches, collect_matches };

// One streaming run: what it looks for, where, and how.
struct StreamingSearch {
    std::vector<search::Filter> filters;
    std::vector<std::string> roots;
    std::uint64_t run_id = 0;
    std::uint64_t limit = 0;
    std::size_t threads = 1;
    std::size_t folders_per_round = 1;
    RunMode mode = RunMode::stream_matches;
    std::shared_ptr<Channel> channel;
    FolderStep step = scan_stream_folder;
};

// Searches the trees below the roots breadth-first in rounds and sends "progress" and, last,
// "completed" messages on the channel. Answers the collected matches (empty unless the run
// collects them), or an error text when the pool cannot be had or the page's channel fails.
std::expected<search::MatchRecords, std::string> run_streaming_search(StreamingSearch search);

}  // namespace kelvo::streaming
