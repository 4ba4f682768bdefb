#include "platform/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/path.h"
#include "platform/read_link.h"
#include "platform/temporary_file.h"
#include "platform/text.h"
#include "platform/unique_fd.h"

namespace kelvo::platform {
namespace {

constexpr int MAX_LINK_HOPS = 40;

std::expected<void, int> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = retry_eintr([&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (n < 0) return std::unexpected(errno);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// A file system that cannot flush a file (EINVAL) has nothing to lose by it.
std::expected<void, int> flush(int fd) {
    if (::fsync(fd) != 0 && errno != EINVAL) return std::unexpected(errno);
    return {};
}

void keep_owner_and_mode(int fd, const std::optional<struct stat>& old) {
    if (!old) return;
    // Owner first: changing it may clear set-id bits that the mode then restores. Both are
    // best effort; the content matters more than who owns it.
    (void)::fchown(fd, old->st_uid, old->st_gid);
    (void)::fchmod(fd, old->st_mode & 07777);
}

std::expected<void, int> fill_temporary(int fd, std::string_view bytes,
                                        const std::optional<struct stat>& old) {
    if (auto w = write_all(fd, bytes); !w) return w;
    keep_owner_and_mode(fd, old);
    return flush(fd);
}

// A name that is not one plain entry of the folder: "." and ".." name folders.
std::optional<int> name_error(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return EINVAL;
    if (name == "." || name == "..") return EISDIR;
    return std::nullopt;
}

// Follows a chain of links at `path` to the path of its final target (which may not exist).
std::expected<std::string, int> final_target(std::string path) {
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) return path;
            return std::unexpected(errno);
        }
        if (!S_ISLNK(st.st_mode)) return path;
        auto target = read_link_at(AT_FDCWD, path.c_str());
        if (!target) return std::unexpected(target.error());
        path = target->starts_with('/') ? std::move(*target) : parent_folder(path) + "/" + *target;
    }
    return std::unexpected(ELOOP);
}

}  // namespace

std::expected<void, int> write_file_atomically_at(int dirfd, std::string_view name,
                                                  std::string_view bytes) {
    if (has_nul(name)) return std::unexpected(EINVAL);
    if (const auto bad = name_error(name)) return std::unexpected(*bad);
    const std::string target(name);

    std::optional<struct stat> old;
    struct stat st;
    if (::fstatat(dirfd, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) return std::unexpected(EISDIR);
        if (S_ISREG(st.st_mode)) {
            // The rename needs only the folder's permission; a file that this process may
            // not write stays as it is, just as a write into it would have left it.
            if (::faccessat(dirfd, target.c_str(), W_OK, AT_EACCESS) != 0)
                return std::unexpected(errno);
            old = st;
        }
    } else if (errno != ENOENT) {
        return std::unexpected(errno);
    }

    // Stale files of writers killed half-way go first: they hold up to a whole file each.
    remove_stale_temporaries(dirfd);
    auto temp = TemporaryFile::create(dirfd);
    if (!temp) return std::unexpected(temp.error());
    if (auto filled = fill_temporary(temp->fd(), bytes, old); !filled) return filled;
    if (auto replaced = temp->replace(target); !replaced) return replaced;
    // Make the rename itself durable; failing here loses nothing already written.
    UniqueFd dir(::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) (void)::fsync(dir.get());
    return {};
}

std::expected<void, int> write_file_atomically(std::string_view path, std::string_view bytes) {
    if (has_nul(path)) return std::unexpected(EINVAL);
    if (path.empty()) return std::unexpected(ENOENT);
    const auto target = final_target(std::string(path));
    if (!target) return std::unexpected(target.error());
    const auto slash = target->rfind('/');
    const std::string name = slash == std::string::npos ? *target : target->substr(slash + 1);
    if (name.empty()) return std::unexpected(EISDIR);  // "folder/" names the folder itself
    const std::string parent = parent_folder(*target);
    UniqueFd dir(
        retry_eintr([&] { return ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    if (!dir) return std::unexpected(errno);
    return write_file_atomically_at(dir.get(), name, bytes);
}

}  // namespace kelvo::platform
