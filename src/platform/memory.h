#pragma once

#include <cstdint>

namespace kelvo::platform {

// The machine's physical memory in bytes; 0 when the system does not say.
std::uint64_t physical_memory_bytes() noexcept;

// Hands the allocator's free memory back to the system. The allocator keeps what a search's
// worker threads freed in their own arenas for reuse, so a process that runs search after
// search (a window left open for days) would otherwise hold its largest footprint for good.
void release_free_memory() noexcept;

}  // namespace kelvo::platform
