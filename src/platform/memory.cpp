#include "platform/memory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(KELVO_MIMALLOC)
#include <mimalloc.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kelvo::platform {

void release_free_memory() noexcept {
#if defined(KELVO_MIMALLOC)
    ::mi_collect(true);
#elif defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace kelvo::platform
