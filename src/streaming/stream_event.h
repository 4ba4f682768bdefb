#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "search/match_records.h"
#include "streaming/channel.h"

namespace kelvo::streaming {

// What a run found since its last report. The counts are the run's running totals.
struct ProgressEvent {
    std::vector<std::string> started_folders;
    std::vector<std::string> finished_folders;
    search::MatchRecords entries;
    std::uint64_t scanned_folders = 0;
    std::uint64_t total_results = 0;

    bool empty() const noexcept {
        return started_folders.empty() && finished_folders.empty() && entries.empty();
    }
    // The text of its folder paths and matches.
    std::size_t text_bytes() const noexcept;
    bool operator==(const ProgressEvent&) const = default;
};

// The last message of every run that starts.
struct CompletedEvent {
    std::uint64_t scanned_folders = 0;
    std::uint64_t total_results = 0;
    bool truncated = false;

    bool operator==(const CompletedEvent&) const = default;
};

using StreamEvent = std::variant<ProgressEvent, CompletedEvent>;

// Compact JSON of a "progress" message with `count` of the matches from match `first` on,
// written straight from the pending lists so that a split message needs no copy of its part.
std::string progress_json(std::span<const std::string> started,
                          std::span<const std::string> finished,
                          const search::MatchRecords& matches, std::size_t first, std::size_t count,
                          std::uint64_t scanned_folders, std::uint64_t total_results);
std::string stream_event_json(const StreamEvent& event);

// Writes the event and hands it to the page's channel; fails with the channel's error text.
std::expected<void, std::string> send_stream_event(Channel& channel, StreamEvent event);

}  // namespace kelvo::streaming
