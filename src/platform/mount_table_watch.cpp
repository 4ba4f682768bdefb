#include "platform/mount_table_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace kelvo::platform {

std::optional<MountTableWatch> MountTableWatch::open() {
    const int fd = retry_eintr([] { return ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC); });
    if (fd < 0) return std::nullopt;
    return MountTableWatch(UniqueFd(fd));
}

std::optional<std::string> MountTableWatch::read() const {
    // The table is generated as it is read: from its start each time, until a read gives 0.
    if (::lseek(fd_.get(), 0, SEEK_SET) != 0) return std::nullopt;
    std::string text;
    std::array<char, 16 * 1024> chunk;
    for (;;) {
        const ssize_t n =
            retry_eintr([&] { return ::read(fd_.get(), chunk.data(), chunk.size()); });
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        text.append(chunk.data(), static_cast<std::size_t>(n));
    }
}

bool MountTableWatch::changed() const {
    pollfd p{.fd = fd_.get(), .events = POLLPRI, .revents = 0};
    const int n = retry_eintr([&] { return ::poll(&p, 1, 0); });
    // A failed poll cannot say the table is unchanged.
    if (n < 0) return true;
    return (p.revents & (POLLPRI | POLLERR)) != 0;
}

}  // namespace kelvo::platform
