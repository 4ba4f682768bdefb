#include "platform/remove_tree.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/entry_at.h"
#include "platform/unique_fd.h"
#include "platform/whole_listing.h"

namespace kelvo::platform {
namespace {

// Entries created while a folder is being emptied make its removal fail with ENOTEMPTY;
// a few more passes catch them without chasing a writer forever.
constexpr int MAX_EMPTYING_PASSES = 3;

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK;

// One folder on the way down: where it is (its name in the folder above, and its status, to
// recognise that folder again when climbing back through ".."), what is left of its listing,
// and how often it has been emptied.
struct Level {
    std::string name;
    EntryStatus status;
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
    TreeRemover(int top, std::uint64_t device) : top_(top), device_(device) {}

    std::expected<void, int> remove(const std::string& name) {
        if (auto first = remove_or_enter(top_, name); !first) return first;
        while (!levels_.empty()) {
            if (auto step = advance(); !step) return step;
        }
        return {};
    }

  private:
    // Removes the entry `name` of `dir` at once, unless it is a folder: that one becomes the
    // current folder, to be emptied first.
    std::expected<void, int> remove_or_enter(int dir, const std::string& name) {
        const auto removed = remove_entry_at(dir, name);
        if (removed) return {};
        // Linux answers EISDIR for a folder.
        const int unlink_error = removed.error();
        if (unlink_error != EISDIR && unlink_error != EPERM) return std::unexpected(unlink_error);
        auto folder = open_at(dir, name, FOLDER_FLAGS);
        // Not a folder after all: the unlink's own error is the one that counts.
        if (!folder)
            return std::unexpected(folder.error() == ENOTDIR ? unlink_error : folder.error());
        return enter(std::move(*folder), name);
    }

    std::expected<void, int> enter(UniqueFd dir, std::string name) {
        const auto status = status_of(dir.get());
        if (!status) return std::unexpected(status.error());
        current_ = std::move(dir);
        levels_.push_back(Level{std::move(name), *status, {}, 0});
        return refill();
    }

    // Lists the current folder again for another emptying pass. Another file system mounted
    // here is not part of this tree: its content is left alone, and removing it fails.
    std::expected<void, int> refill() {
        Level& level = levels_.back();
        ++level.passes;
        if (level.status.device != device_) return {};
        auto listing = read_whole_listing(current_.get());
        if (!listing) return std::unexpected(listing.error());
        level.pending.clear();
        for (auto entry = listing->rbegin(); entry != listing->rend(); ++entry)
            level.pending.push_back(std::move(entry->name));
        return {};
    }

    std::expected<void, int> advance() {
        Level& level = levels_.back();
        if (level.pending.empty()) return leave();
        const std::string name = std::move(level.pending.back());
        level.pending.pop_back();
        return remove_or_enter(current_.get(), name);
    }

    // The current folder is empty (or on another file system): climb to the folder above
    // and remove it there.
    std::expected<void, int> leave() {
        UniqueFd above;
        if (levels_.size() > 1) {
            auto parent = open_folder_above(current_.get(), levels_[levels_.size() - 2].status,
                                            FOLDER_FLAGS, ENOENT);
            if (!parent) return std::unexpected(parent.error());
            above = std::move(*parent);
        }
        const int parent_fd = above.valid() ? above.get() : top_;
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
    std::uint64_t device_;
    UniqueFd current_;
    std::vector<Level> levels_;  // the folders on the way down from the one being removed
};

}  // namespace

std::expected<void, int> remove_tree_at(int dirfd, const std::string& name) {
    const auto status = status_of(dirfd);
    if (!status) return std::unexpected(status.error());
    return TreeRemover(dirfd, status->device).remove(name);
}

}  // namespace kelvo::platform
