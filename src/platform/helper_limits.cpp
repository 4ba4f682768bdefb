#include "platform/helper_limits.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/sanitized.h"

namespace kelvo::platform {
namespace {

// Lowers a limit to `soft` and `hard`; one lower already stays as it is (raising a hard limit
// is not allowed).
std::expected<void, int> set_limit(int resource, rlim_t soft, rlim_t hard) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0) return std::unexpected(errno);
    limit.rlim_max = std::min(limit.rlim_max, hard);
    limit.rlim_cur = std::min({limit.rlim_cur, soft, limit.rlim_max});
    if (::setrlimit(resource, &limit) != 0) return std::unexpected(errno);
    return {};
}

}  // namespace

std::expected<void, int> limit_this_helper(const HelperLimits& limits) {
    // The process that started the helper may have ended before this line: then the helper is
    // an orphan already, and nobody wants its answer.
    const pid_t parent = ::getppid();
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return std::unexpected(errno);
    if (::getppid() != parent) return std::unexpected(ESRCH);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return std::unexpected(errno);
    if (auto done = set_limit(RLIMIT_CORE, 0, 0); !done) return done;
    // SIGXCPU at the soft limit ends it; should it be ignored, SIGKILL follows a second later.
    const rlim_t seconds = limits.processor_seconds;
    if (auto done = set_limit(RLIMIT_CPU, seconds, seconds + 1); !done) return done;
    if (!SANITIZED) {
        const rlim_t bytes = limits.memory_bytes;
        if (auto done = set_limit(RLIMIT_DATA, bytes, bytes); !done) return done;
    }
    return {};
}

}  // namespace kelvo::platform
