#pragma once

#include <cstdint>
#include <expected>

namespace kelvo::platform {

// What a helper program (helper_process.h) may take of the machine while it reads a file.
struct HelperLimits {
    // Heap and other private writable memory; an allocation past it fails.
    std::uint64_t memory_bytes;
    // Processor time; past it the system ends the process.
    unsigned processor_seconds;
};

// Called by a helper program before it reads anything: the limits above, no core file, no
// privileges gained through exec, and an end together with the process that started it. Under
// the sanitizers, which reserve terabytes of address space for their own use, the memory limit
// is left out. Fails with the error number.
std::expected<void, int> limit_this_helper(const HelperLimits& limits);

}  // namespace kelvo::platform
