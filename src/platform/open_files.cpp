#include "platform/open_files.h"

#include <sys/resource.h>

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

}  // namespace kelvo::platform
