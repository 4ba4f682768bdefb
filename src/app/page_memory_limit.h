#pragma once

#include <cstdint>

namespace kelvo {

// The memory the page's process may hold, in MiB, on a machine with `physical_bytes` of memory
// (0 when unknown); past it the process is ended and the page loaded again. The page itself
// needs a few hundred MiB at its most: a 50-megapixel photo is 200 MiB of pixels, a PDF page
// drawn large about as much. 2 GiB leaves it several times that, yet stops a page that grows
// without end long before it takes the machine. A smaller machine gives it a quarter of its
// memory, but never less than 1 GiB, below which a large preview would end the page.
std::uint32_t page_memory_limit_mib(std::uint64_t physical_bytes) noexcept;

}  // namespace kelvo
