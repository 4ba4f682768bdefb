#pragma once

#include <cstddef>

namespace kelvo::platform {

// Raises the soft limit of open files to the hard limit, once for the process, and returns the
// soft limit in force afterwards (0 when it cannot be read, which callers treat as small).
std::size_t raise_open_file_limit() noexcept;

// A quarter of the open-file limit (raised first), at least 16 and at most `most`: the share of
// descriptors that one use holding many of them open at once may take.
std::size_t open_file_share(std::size_t most) noexcept;

}  // namespace kelvo::platform
