#include "workspace/remove_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dir_reader.h"
#include "platform/unique_fd.h"

namespace kelvo::workspace {
namespace {

using platform::retry_eintr;
using platform::UniqueFd;

// Entries created while a folder is being emptied make its removal fail with ENOTEMPTY;
// a few more passes catch them without chasing a writer forever.
constexpr int MAX_EMPTYING_PASSES = 3;

std::expected<void, int> remove_entry(int dirfd, const char* name, dev_t device);

// Removes everything inside the open folder `dir`. The listing is read whole first (and its
// descriptor closed) so that removing entries cannot disturb it, and so that each level of a
// deep tree holds one descriptor only.
std::expected<void, int> empty_folder(int dir, dev_t device) {
    UniqueFd listing(retry_eintr(
        [&] { return ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK); }));
    if (!listing) return std::unexpected(errno);
    auto reader = platform::DirReader::adopt(std::move(listing), std::string());
    if (auto read = reader.detach(); !read) return read;
    for (;;) {
        auto entry = reader.next();
        if (!entry) return std::unexpected(entry.error());
        if (!*entry) return {};
        // The name is NUL-terminated inside the reader's buffer.
        if (auto r = remove_entry(dir, (*entry)->name.data(), device); !r) return r;
    }
}

std::expected<void, int> remove_folder(int dirfd, const char* name, dev_t device) {
    UniqueFd dir(retry_eintr([&] {
        return ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    }));
    if (!dir) return std::unexpected(errno);
    struct stat st;
    if (::fstat(dir.get(), &st) != 0) return std::unexpected(errno);
    for (int pass = 1;; ++pass) {
        // Another file system mounted here is not part of this tree: leave its content alone.
        if (st.st_dev == device) {
            if (auto emptied = empty_folder(dir.get(), device); !emptied) return emptied;
        }
        if (::unlinkat(dirfd, name, AT_REMOVEDIR) == 0) return {};
        if (errno != ENOTEMPTY || pass == MAX_EMPTYING_PASSES) return std::unexpected(errno);
    }
}

std::expected<void, int> remove_entry(int dirfd, const char* name, dev_t device) {
    // Anything but a folder goes at once; Linux answers EISDIR for a folder.
    if (::unlinkat(dirfd, name, 0) == 0) return {};
    if (errno != EISDIR && errno != EPERM) return std::unexpected(errno);
    const int unlink_error = errno;
    auto removed = remove_folder(dirfd, name, device);
    // Not a folder after all: the unlink's own error is the one that counts.
    if (!removed && removed.error() == ENOTDIR) return std::unexpected(unlink_error);
    return removed;
}

}  // namespace

std::expected<void, int> remove_tree_at(int dirfd, const std::string& name) {
    struct stat st;
    if (::fstat(dirfd, &st) != 0) return std::unexpected(errno);
    return remove_entry(dirfd, name.c_str(), st.st_dev);
}

}  // namespace kelvo::workspace
