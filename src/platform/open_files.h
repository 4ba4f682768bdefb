#pragma once

#include <cstddef>

namespace kelvo::platform {

// Raises the soft limit of open files to the hard limit, once for the process, and returns the
// soft limit in force afterwards (0 when it cannot be read, which callers treat as small).
std::size_t raise_open_file_limit() noexcept;

}  // namespace kelvo::platform
