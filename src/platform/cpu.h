#pragma once

namespace kelvo::platform {

// Logical processors this process may run on; 0 when the system reports no count.
unsigned processor_count() noexcept;

// Lets the calling thread run in turn with the others without taking a processor from them
// each time it wakes: for a thread whose work may wait a few milliseconds. Best effort.
void yield_on_wakeup() noexcept;

}  // namespace kelvo::platform
