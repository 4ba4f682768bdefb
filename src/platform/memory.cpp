/*
 * Reports physical memory from sysconf and gives free heap back through whichever allocator the
 * build uses; with neither mimalloc nor glibc, releasing does nothing.
 */
#include "platform/memory.h"

#include <unistd.h>

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(KELVO_MIMALLOC)
#include <mimalloc.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kelvo::platform {

std::uint64_t physical_memory_bytes() noexcept {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    // A page count sysconf cannot give comes back as 0.
    if (pages <= 0 || page_size <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

void release_free_memory() noexcept {
#if defined(KELVO_MIMALLOC)
    ::mi_collect(true);
#elif defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace kelvo::platform
