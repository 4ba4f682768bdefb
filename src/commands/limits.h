#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kelvo::commands {

// Limits and thread counts are clamped, never refused: 0 becomes the least, anything above
// the most becomes the most.

inline constexpr std::uint64_t MAX_RESULTS = 10000;
inline constexpr std::uint64_t SEARCH_LIMIT = 10000;        // `search`, fixed
inline constexpr std::uint64_t DEFAULT_ROOT_LIMIT = 10000;  // `search_in_root`, streaming
inline constexpr std::uint64_t DEFAULT_BATCH_LIMIT = 1000;  // `search_folder_batch`
inline constexpr std::uint64_t DEFAULT_BATCH_THREADS = 4;
inline constexpr std::uint64_t MAX_BATCH_THREADS = 16;
inline constexpr unsigned FALLBACK_STREAM_THREADS = 6;  // when the system reports no count
inline constexpr unsigned MIN_STREAM_THREADS = 2;
inline constexpr unsigned MAX_STREAM_THREADS = 16;
inline constexpr std::size_t MIN_FOLDERS_PER_ROUND = 8;
inline constexpr std::size_t MAX_FOLDERS_PER_ROUND = 48;
inline constexpr std::size_t MAX_ROOTS_PER_ROUND_FACTOR = 8;

constexpr std::uint64_t result_limit(std::optional<std::uint64_t> limit,
                                     std::uint64_t when_absent) noexcept {
    return limit ? std::clamp<std::uint64_t>(*limit, 1, MAX_RESULTS) : when_absent;
}

constexpr std::uint64_t folder_batch_threads(std::optional<std::uint64_t> thread_limit) noexcept {
    return thread_limit ? std::clamp<std::uint64_t>(*thread_limit, 1, MAX_BATCH_THREADS)
                        : DEFAULT_BATCH_THREADS;
}

constexpr unsigned streaming_thread_count(unsigned processors) noexcept {
    return processors == 0 ? FALLBACK_STREAM_THREADS
                           : std::clamp(processors, MIN_STREAM_THREADS, MAX_STREAM_THREADS);
}

// More roots get more folders per round, so that each root advances in every round.
constexpr std::size_t folders_per_round(unsigned threads, std::size_t root_count) noexcept {
    const std::size_t per_thread =
        std::clamp<std::size_t>(root_count, 1, MAX_ROOTS_PER_ROUND_FACTOR);
    return std::clamp<std::size_t>(threads * per_thread, MIN_FOLDERS_PER_ROUND,
                                   MAX_FOLDERS_PER_ROUND);
}

}  // namespace kelvo::commands
