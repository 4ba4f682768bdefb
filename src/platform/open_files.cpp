/*
 * Raises the process's open-file soft limit to its hard limit at most once, and derives from that
 * limit a bounded share of descriptors for one use.
 */
#include "platform/open_files.h"

#include <sys/resource.h>

#include <algorithm>

namespace kelvo::platform {
namespace {

std::size_t raise_once() noexcept {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? static_cast<std::size_t>(-1)
                                           : static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace

std::size_t raise_open_file_limit() noexcept {
    static const std::size_t soft_limit = raise_once();
    return soft_limit;
}

std::size_t open_file_share(std::size_t most) noexcept {
    // Example: a limit of 1024 gives 256, then capped at `most`; a limit of 0 gives 16. std::clamp
    // needs `most` to be at least 16.
    return std::clamp<std::size_t>(raise_open_file_limit() / 4, 16, most);
}

}  // namespace kelvo::platform
