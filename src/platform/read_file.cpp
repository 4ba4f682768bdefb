#include "platform/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text.h"

namespace kelvo::platform {
namespace {

std::expected<struct stat, int> regular_file_status(int fd, std::uint64_t cap) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return std::unexpected(errno);
    if (S_ISDIR(st.st_mode)) return std::unexpected(EISDIR);
    if (!S_ISREG(st.st_mode)) return std::unexpected(EINVAL);
    if (static_cast<std::uint64_t>(st.st_size) > cap) return std::unexpected(EFBIG);
    return st;
}

// A descriptor opened with CHECKED_OPEN_FLAGS, once it is a regular file within the cap (else
// it is closed unread), with its reads made blocking again.
std::expected<UniqueFd, int> confirm_regular_file(UniqueFd fd, std::uint64_t cap) {
    if (const auto seen = regular_file_status(fd.get(), cap); !seen)
        return std::unexpected(seen.error());
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return std::unexpected(errno);
    return fd;
}

}  // namespace

std::expected<std::string, int> read_regular_fd(int fd, std::uint64_t cap) {
    const auto st = regular_file_status(fd, cap);
    if (!st) return std::unexpected(st.error());
    std::string out;
    out.resize(static_cast<std::size_t>(st->st_size));
    std::size_t used = 0;
    for (;;) {
        // One byte of slack past the cap tells a file that grew too large from one that fits.
        if (used == out.size()) {
            if (out.size() > cap) return std::unexpected(EFBIG);
            out.resize(
                std::min<std::uint64_t>(cap + 1, std::max<std::size_t>(out.size() * 2, 4096)));
        }
        const ssize_t n =
            retry_eintr([&] { return ::read(fd, out.data() + used, out.size() - used); });
        if (n < 0) return std::unexpected(errno);
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > cap) return std::unexpected(EFBIG);
    out.resize(used);
    return out;
}

std::expected<UniqueFd, int> open_regular_file(std::string_view path, std::uint64_t cap) {
    if (has_nul(path)) return std::unexpected(EINVAL);
    const std::string owned(path);
    // Look before opening for reading: opening a FIFO or a device can block or act on it.
    UniqueFd probe(retry_eintr([&] { return ::open(owned.c_str(), O_PATH | O_CLOEXEC); }));
    if (!probe) return std::unexpected(errno);
    const auto seen = regular_file_status(probe.get(), cap);
    if (!seen) return std::unexpected(seen.error());
    UniqueFd fd(retry_eintr([&] { return ::open(owned.c_str(), CHECKED_OPEN_FLAGS | O_CLOEXEC); }));
    if (!fd) return std::unexpected(errno);
    // The path is looked up again: what it leads to now is what will be read.
    return confirm_regular_file(std::move(fd), cap);
}

std::expected<std::string, int> read_regular_file(std::string_view path, std::uint64_t cap) {
    const auto fd = open_regular_file(path, cap);
    if (!fd) return std::unexpected(fd.error());
    return read_regular_fd(fd->get(), cap);
}

std::expected<std::size_t, int> read_at(int fd, std::uint64_t offset, std::span<char> buffer) {
    const auto n = retry_eintr(
        [&] { return ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset)); });
    if (n < 0) return std::unexpected(errno);
    return static_cast<std::size_t>(n);
}

}  // namespace kelvo::platform
