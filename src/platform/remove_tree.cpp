#include "platform/remove_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/dir_reader.h"
#include "platform/unique_fd.h"

namespace kelvo::platform {
namespace {

// Entries created while a folder is being emptied make its removal fail with ENOTEMPTY;
// a few more passes catch them without chasing a writer forever.
constexpr int MAX_EMPTYING_PASSES = 3;

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

std::expected<UniqueFd, int> open_folder_at(int dirfd, const char* name) {
    UniqueFd fd(retry_eintr([&] { return ::openat(dirfd, name, FOLDER_FLAGS); }));
    if (!fd) return std::unexpected(errno);
    return fd;
}

std::expected<struct stat, int> status_of(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return std::unexpected(errno);
    return st;
}

// The names in a folder, read whole before anything is removed so that removing entries
// cannot disturb the listing. Only the names are kept: a deep tree holds one short list per
// level, not a listing buffer or a descriptor.
std::expected<std::vector<std::string>, int> names_in(int dir) {
    UniqueFd listing(retry_eintr(
        [&] { return ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK); }));
    if (!listing) return std::unexpected(errno);
    auto reader = DirReader::adopt(std::move(listing), std::string());
    std::vector<std::string> names;
    for (;;) {
        auto entry = reader.next();
        if (!entry) return std::unexpected(entry.error());
        if (!*entry) return names;
        names.emplace_back((*entry)->name);
    }
}

// One folder on the way down: where it is (its name in the folder above and its identity,
// to recognise that folder again when climbing back through ".."), what is left of its
// listing, and how often it has been emptied.
struct Level {
    std::string name;
    dev_t device;
    ino_t inode;
    std::vector<std::string> pending;  // names still to remove, last first
    int passes = 0;
};

// Removes a folder tree depth-first without recursion and with at most three descriptors
// open: the caller's folder, the folder being emptied, and briefly one below or above it.
// Going down opens each folder by name without following links; going up opens ".." and
// checks it is the folder that was left (a folder moved away meanwhile fails with ENOENT
// rather than removing entries of some other folder).
class TreeRemover {
  public:
    TreeRemover(int top, dev_t device) : top_(top), device_(device) {}

    std::expected<void, int> remove_folder(const char* name) {
        auto opened = open_folder_at(top_, name);
        if (!opened) return std::unexpected(opened.error());
        if (auto entered = enter(std::move(*opened), name); !entered) return entered;
        while (!levels_.empty()) {
            if (auto step = advance(); !step) return step;
        }
        return {};
    }

  private:
    // Takes the open folder `dir` (named `name` in the current folder) as the current one.
    std::expected<void, int> enter(UniqueFd dir, std::string name) {
        const auto st = status_of(dir.get());
        if (!st) return std::unexpected(st.error());
        Level level{std::move(name), st->st_dev, st->st_ino, {}, 0};
        current_ = std::move(dir);
        levels_.push_back(std::move(level));
        return refill();
    }

    // Lists the current folder again for another emptying pass. Another file system mounted
    // here is not part of this tree: its content is left alone, and removing it fails.
    std::expected<void, int> refill() {
        Level& level = levels_.back();
        ++level.passes;
        if (level.device != device_) return {};
        auto names = names_in(current_.get());
        if (!names) return std::unexpected(names.error());
        level.pending.assign(std::make_move_iterator(names->rbegin()),
                             std::make_move_iterator(names->rend()));
        return {};
    }

    std::expected<void, int> advance() {
        Level& level = levels_.back();
        if (level.pending.empty()) return leave();
        const std::string name = std::move(level.pending.back());
        level.pending.pop_back();
        // Anything but a folder goes at once; Linux answers EISDIR for a folder.
        if (::unlinkat(current_.get(), name.c_str(), 0) == 0) return {};
        const int unlink_error = errno;
        if (unlink_error != EISDIR && unlink_error != EPERM) return std::unexpected(unlink_error);
        auto child = open_folder_at(current_.get(), name.c_str());
        // Not a folder after all: the unlink's own error is the one that counts.
        if (!child) return std::unexpected(child.error() == ENOTDIR ? unlink_error : child.error());
        return enter(std::move(*child), name);
    }

    // The current folder is empty (or on another file system): climb to the folder above
    // and remove it there.
    std::expected<void, int> leave() {
        const bool at_top = levels_.size() == 1;
        UniqueFd above;
        if (!at_top) {
            auto parent = open_folder_at(current_.get(), "..");
            if (!parent) return std::unexpected(parent.error());
            const auto st = status_of(parent->get());
            if (!st) return std::unexpected(st.error());
            const Level& expected = levels_[levels_.size() - 2];
            if (st->st_dev != expected.device || st->st_ino != expected.inode)
                return std::unexpected(ENOENT);
            above = std::move(*parent);
        }
        const int parent_fd = at_top ? top_ : above.get();
        Level& level = levels_.back();
        if (::unlinkat(parent_fd, level.name.c_str(), AT_REMOVEDIR) != 0) {
            if (errno != ENOTEMPTY || level.passes == MAX_EMPTYING_PASSES)
                return std::unexpected(errno);
            return refill();
        }
        levels_.pop_back();
        current_ = std::move(above);
        return {};
    }

    int top_;
    dev_t device_;
    UniqueFd current_;
    std::vector<Level> levels_;  // the folders on the way down from the one being removed
};

}  // namespace

std::expected<void, int> remove_tree_at(int dirfd, const std::string& name) {
    const auto st = status_of(dirfd);
    if (!st) return std::unexpected(st.error());
    if (::unlinkat(dirfd, name.c_str(), 0) == 0) return {};
    const int unlink_error = errno;
    if (unlink_error != EISDIR && unlink_error != EPERM) return std::unexpected(unlink_error);
    auto removed = TreeRemover(dirfd, st->st_dev).remove_folder(name.c_str());
    if (!removed && removed.error() == ENOTDIR) return std::unexpected(unlink_error);
    return removed;
}

}  // namespace kelvo::platform
