/*
 * Reads a link's target text with readlinkat, which neither adds a terminating NUL nor reports
 * truncation, so the length check below decides.
 */
#include "platform/read_link.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

namespace kelvo::platform {

std::expected<std::string, int> read_link_at(int dirfd, const char* name) {
    char buf[PATH_MAX];
    const ssize_t n = ::readlinkat(dirfd, name, buf, sizeof buf);
    if (n < 0) return std::unexpected(errno);
    // A target that fills the whole buffer may have been cut short, so it fails instead.
    if (static_cast<std::size_t>(n) == sizeof buf) return std::unexpected(ENAMETOOLONG);
    return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace kelvo::platform
