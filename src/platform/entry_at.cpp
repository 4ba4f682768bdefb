/*
 * Acts on one name inside an open folder descriptor through the at-family system calls, answering
 * each failure with its error number. Status calls reduce a stat record to kind, device, inode and
 * size, and every descriptor opened here comes back owned, with O_CLOEXEC added. open_folder_above
 * builds on open_at and status_of to climb to ".." and check by device and inode that it reached
 * the expected folder.
 */
#include "platform/entry_at.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kelvo::platform {
namespace {

// Only a no-follow status can report a link; devices, pipes and sockets all fall to other.
EntryKind kind_of(mode_t mode) noexcept {
    if (S_ISDIR(mode)) return EntryKind::folder;
    if (S_ISREG(mode)) return EntryKind::regular_file;
    if (S_ISLNK(mode)) return EntryKind::link;
    return EntryKind::other;
}

EntryStatus status_from(const struct stat& st) noexcept {
    return EntryStatus{kind_of(st.st_mode), static_cast<std::uint64_t>(st.st_dev),
                       static_cast<std::uint64_t>(st.st_ino),
                       static_cast<std::uint64_t>(st.st_size)};
}

// A negative result takes errno at once, before another call can change it.
std::expected<UniqueFd, int> owned(int fd) {
    if (fd < 0) return std::unexpected(errno);
    return UniqueFd(fd);
}

}  // namespace

std::expected<EntryStatus, int> status_of(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return std::unexpected(errno);
    return status_from(st);
}

std::expected<EntryStatus, int> status_at(int dirfd, const std::string& name) {
    struct stat st;
    if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::unexpected(errno);
    }
    return status_from(st);
}

std::expected<UniqueFd, int> open_at(int dirfd, const char* name, int flags) {
    return owned(retry_eintr([&] { return ::openat(dirfd, name, flags | O_CLOEXEC); }));
}

std::expected<UniqueFd, int> open_at(int dirfd, const std::string& name, int flags) {
    return open_at(dirfd, name.c_str(), flags);
}

std::expected<UniqueFd, int> open_folder_above(int dir, const EntryStatus& above, int flags,
                                               int moved_error) {
    // O_DIRECTORY makes the open fail unless ".." is a folder, whatever flags the caller passed.
    auto up = open_at(dir, "..", flags | O_DIRECTORY);
    if (!up) return up;
    const auto status = status_of(up->get());
    if (!status) return std::unexpected(status.error());
    // Say `dir` moved under another parent: its ".." now has another inode than `above`, so the
    // caller gets `moved_error` and the descriptor closes.
    if (!status->same_entry(above)) return std::unexpected(moved_error);
    return up;
}

std::expected<void, int> make_folder_at(int dirfd, const std::string& name) {
    if (::mkdirat(dirfd, name.c_str(), 0777) != 0) return std::unexpected(errno);
    return {};
}

std::expected<void, int> create_new_file_at(int dirfd, const std::string& name) {
    // O_EXCL with O_CREAT fails with EEXIST on any existing name, a dangling link too; the new
    // descriptor closes when `file` leaves scope.
    auto file = owned(retry_eintr([&] {
        return ::openat(dirfd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
    }));
    if (!file) return std::unexpected(file.error());
    return {};
}

std::expected<void, int> remove_entry_at(int dirfd, const std::string& name) {
    // Flag 0 makes unlinkat refuse a folder.
    if (::unlinkat(dirfd, name.c_str(), 0) != 0) return std::unexpected(errno);
    return {};
}

}  // namespace kelvo::platform
