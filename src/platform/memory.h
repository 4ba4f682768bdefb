#pragma once

namespace kelvo::platform {

// Hands the allocator's free memory back to the system. The allocator keeps what a search's
// worker threads freed in their own arenas for reuse, so a process that runs search after
// search (a window left open for days) would otherwise hold its largest footprint for good.
void release_free_memory() noexcept;

}  // namespace kelvo::platform
