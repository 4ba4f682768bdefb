#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "streaming/folder_step.h"

namespace kelvo::streaming {

inline constexpr std::chrono::milliseconds SLOW_ROUND_THRESHOLD{1500};

struct SlowRound {
    std::uint64_t run_id = 0;
    std::chrono::nanoseconds scan_time{};
    std::span<const std::string> started;  // the folders begun in the round
    std::size_t queue_after = 0;
    std::uint64_t scanned_folders = 0;
    std::uint64_t total_results = 0;
};

constexpr bool is_slow_round(std::chrono::nanoseconds scan_time) noexcept {
    return scan_time >= SLOW_ROUND_THRESHOLD;
}

// The scan time of a round whose steps are `scans`, when it makes the round slow. It runs from
// the first step beginning to the last ending, wherever and whenever each ran, less the spans
// in which none of them ran. Folders are stepped ahead of their round, so a round may find a
// slow step long done; and a round whose folders were stepped some before and some after
// another round's stalled folder did not take that stall itself.
std::optional<std::chrono::nanoseconds> slow_round_scan_time(std::span<const FolderScan> scans);

// The line written to standard error for a slow round, line feed included.
std::string slow_round_line(const SlowRound& round);

// Writes the line to standard error; it is dropped when the process has none.
void write_slow_round_line(const SlowRound& round);

}  // namespace kelvo::streaming
