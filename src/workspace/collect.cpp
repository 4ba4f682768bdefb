/*
 * Walks every folder below a workspace root depth-first and gathers one WorkspaceEntry per file,
 * folder or link, following links for metadata. run opens the root through open_beneath and hands
 * it to collect, which lists a folder and passes each name to visit; visit records the entry and,
 * for a folder, opens it through open_child and recurses into collect. descent_ holds the device
 * and inode of each folder on the current path, so a link back to an ancestor is listed but not
 * entered. The first failure ends the whole walk with an error text naming the path.
 */
#include "workspace/collect.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <utility>

#include "platform/dir_reader.h"
#include "platform/os_error.h"
#include "platform/path.h"
#include "platform/stat.h"
#include "platform/text.h"
#include "workspace/beneath.h"

namespace kelvo::workspace {
namespace {

using platform::UniqueFd;

// Builds "<prefix><path>: <OS description>", with the path appended through append_lossy_utf8 so
// that invalid UTF-8 in a name still makes text.
std::string failure(std::string_view prefix, std::string_view path, int error) {
    std::string text(prefix);
    platform::append_lossy_utf8(text, path);
    text.append(": ");
    text.append(platform::describe_os_error(error));
    return text;
}

std::string modified_text(std::int64_t ticks) {
    // Any time before the Unix epoch is written as "0"; later times become whole seconds in
    // decimal.
    if (ticks < platform::UNIX_EPOCH_TICKS) return "0";
    char buf[24];
    const auto end =
        std::to_chars(buf, buf + sizeof buf, platform::unix_seconds_from_ticks(ticks)).ptr;
    return std::string(buf, end);
}

WorkspaceEntry make_entry(std::string_view name, std::string_view relative,
                          const platform::Metadata& metadata) {
    WorkspaceEntry e;
    e.name = platform::to_lossy_utf8(name);
    e.relative_path = platform::to_lossy_utf8(relative);
    e.is_dir = metadata.is_directory();
    // A folder reports size 0 whatever the file system gives for it.
    e.size = e.is_dir ? 0 : metadata.size;
    e.modified = modified_text(metadata.last_write_time);
    return e;
}

class Collector {
  public:
    explicit Collector(const WorkspaceRoot& root) : root_(root) {}

    std::expected<std::vector<WorkspaceEntry>, std::string> run() && {
        auto dir = open_beneath(root_, "", O_RDONLY | O_DIRECTORY | O_NONBLOCK);
        if (!dir) return std::unexpected(failure(DIRECTORY_FAILURE, root_.path, dir.error()));
        // run is rvalue-qualified because it moves entries_ out, so a Collector answers once.
        if (auto r = collect(std::move(*dir), std::string()); !r) return std::unexpected(r.error());
        return std::move(entries_);
    }

  private:
    static constexpr std::string_view DIRECTORY_FAILURE = "Failed to read workspace directory ";
    static constexpr std::string_view ENTRY_FAILURE = "Failed to read workspace entry in ";
    static constexpr std::string_view METADATA_FAILURE = "Failed to read metadata for ";
    static constexpr std::size_t SHALLOW_DEPTH = 32;

    std::string full_path(std::string_view relative) const {
        return relative.empty() ? root_.path : platform::join_path(root_.path, relative);
    }

    // `dir` is the open folder at `relative` (empty for the root).
    std::expected<void, std::string> collect(UniqueFd dir, const std::string& relative) {
        struct stat st;
        if (::fstat(dir.get(), &st) != 0)
            return std::unexpected(failure(DIRECTORY_FAILURE, full_path(relative), errno));
        // Pushed before any child is opened, so open_child finds a link that leads back to this
        // very folder.
        descent_.emplace_back(st.st_dev, st.st_ino);

        // The listing reads a duplicate descriptor, so `dir` stays open for metadata_at and openat
        // on the children even after the reader lets its own descriptor go.
        UniqueFd listing(::dup(dir.get()));
        if (!listing)
            return std::unexpected(failure(DIRECTORY_FAILURE, full_path(relative), errno));
        auto reader = platform::DirReader::adopt(std::move(listing), full_path(relative));
        // Deep down, read the listing whole and let its descriptor go, so that a very deep
        // tree holds one descriptor per level instead of two. Above that, reading as we go
        // is cheaper.
        if (descent_.size() > SHALLOW_DEPTH) {
            if (auto read = reader.detach(); !read)
                return std::unexpected(failure(ENTRY_FAILURE, full_path(relative), read.error()));
        }

        for (;;) {
            auto next = reader.next();
            if (!next)
                return std::unexpected(failure(ENTRY_FAILURE, full_path(relative), next.error()));
            // An empty result from next marks the end of the listing.
            if (!*next) break;
            if (auto r = visit(dir.get(), **next, relative); !r) return r;
        }
        // Popped only after every child is done, so descent_ always matches the path from the root
        // to the folder being read.
        descent_.pop_back();
        return {};
    }

    std::expected<void, std::string> visit(int dir, const platform::DirEntry& entry,
                                           const std::string& folder) {
        std::string relative = folder;
        platform::append_path_component(relative, entry.name);
        // The name is NUL-terminated inside the reader's buffer.
        const auto metadata =
            platform::metadata_at(dir, entry.name.data(), platform::FollowLinks::yes);
        if (!metadata)
            return std::unexpected(
                failure(METADATA_FAILURE, full_path(relative), metadata.error()));
        // Recorded before descending, so a folder's entry comes ahead of its contents in the walk
        // order.
        entries_.push_back(make_entry(entry.name, relative, *metadata));
        // The metadata followed links, so a link to a folder counts as a folder here and is
        // walked.
        if (!metadata->is_directory()) return {};

        auto child = open_child(dir, entry, relative);
        if (!child)
            return std::unexpected(failure(DIRECTORY_FAILURE, full_path(relative), child.error()));
        // Nothing to open means the folder is listed but not walked: a link leading outside the
        // root, or a folder already on the current path.
        if (!*child) return {};
        return collect(std::move(**child), relative);
    }

    // The folder to walk into, or nothing when it must not be entered.
    std::expected<std::optional<UniqueFd>, int> open_child(int dir, const platform::DirEntry& entry,
                                                           const std::string& relative) {
        constexpr int FLAGS = O_RDONLY | O_DIRECTORY | O_NONBLOCK;
        std::expected<UniqueFd, int> child;
        // A link is opened again from the root by its relative path through open_beneath; EXDEV
        // there means its target lies outside the root, which skips the folder instead of failing
        // the walk. A plain folder is opened beside its parent with O_NOFOLLOW, so a name swapped
        // for a link since the listing fails rather than being followed.
        if (is_link(dir, entry)) {
            child = open_beneath(root_, relative, FLAGS);
            if (!child && child.error() == EXDEV) return std::nullopt;
        } else {
            const int fd = platform::retry_eintr(
                [&] { return ::openat(dir, entry.name.data(), FLAGS | O_NOFOLLOW | O_CLOEXEC); });
            child = fd >= 0 ? std::expected<UniqueFd, int>(UniqueFd(fd)) : std::unexpected(errno);
        }
        if (!child) return std::unexpected(child.error());
        struct stat st;
        if (::fstat(child->get(), &st) != 0) return std::unexpected(errno);
        // For example, with a link a/up pointing at the root, fstat gives the root's device and
        // inode, which are first in descent_, so up is listed once and never entered, ending what
        // would be an endless loop.
        if (std::ranges::find(descent_, std::pair(st.st_dev, st.st_ino)) != descent_.end())
            return std::nullopt;
        return std::optional<UniqueFd>(std::move(*child));
    }

    // Trusts the listing's type when it is known; an unknown type costs a metadata lookup that
    // does not follow links, checked against the symlink reparse tag.
    static bool is_link(int dir, const platform::DirEntry& entry) {
        if (entry.type == platform::EntryType::symlink) return true;
        if (entry.type != platform::EntryType::unknown) return false;
        const auto own = platform::metadata_at(dir, entry.name.data(), platform::FollowLinks::no);
        return own && own->reparse_tag == platform::IO_REPARSE_TAG_SYMLINK;
    }

    const WorkspaceRoot& root_;
    std::vector<WorkspaceEntry> entries_;
    std::vector<std::pair<dev_t, ino_t>> descent_;  // the folders on the way down, root first
};

}  // namespace

std::expected<std::vector<WorkspaceEntry>, std::string> collect_workspace_entries(
    const WorkspaceRoot& root) {
    // Entries come back in walk order; nothing here sorts them.
    return Collector(root).run();
}

}  // namespace kelvo::workspace
