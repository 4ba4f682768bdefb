/*
 * Turns physical memory into the page process's limit in MiB: a quarter of it, held between 1024
 * and 2048.
 */
#include "app/page_memory_limit.h"

#include <algorithm>

namespace kelvo {

namespace {

constexpr std::uint64_t MIB = 1024 * 1024;
constexpr std::uint64_t MOST_MIB = 2048;
constexpr std::uint64_t LEAST_MIB = 1024;

}  // namespace

std::uint32_t page_memory_limit_mib(std::uint64_t physical_bytes) noexcept {
    if (physical_bytes == 0) return MOST_MIB;
    // 16 GiB is 16384 MiB, a quarter 4096, capped at 2048; 2 GiB gives 512, raised to 1024.
    return static_cast<std::uint32_t>(std::clamp(physical_bytes / MIB / 4, LEAST_MIB, MOST_MIB));
}

}  // namespace kelvo
