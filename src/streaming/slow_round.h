#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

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

// The line written to standard error for a slow round, line feed included.
std::string slow_round_line(const SlowRound& round);

// Writes the line to standard error; it is dropped when the process has none.
void write_slow_round_line(const SlowRound& round);

}  // namespace kelvo::streaming
