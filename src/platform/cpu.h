#pragma once

namespace kelvo::platform {

// Logical processors this process may run on; 0 when the system reports no count.
unsigned processor_count() noexcept;

}  // namespace kelvo::platform
