#include "workspace/workspace_entries.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <set>
#include <utility>

#include "platform/confined_open.h"
#include "platform/dir_reader.h"
#include "platform/entry_at.h"
#include "platform/os_error.h"
#include "platform/path.h"
#include "platform/stat.h"
#include "platform/temporary_file.h"
#include "platform/text.h"
#include "platform/whole_listing.h"

namespace kelvo::workspace {
namespace {

using platform::UniqueFd;

std::string failure(std::string_view prefix, std::string_view path, int error) {
    std::string text(prefix);
    platform::append_lossy_utf8(text, path);
    text.append(": ");
    text.append(platform::describe_os_error(error));
    return text;
}

std::string modified_text(std::int64_t ticks) {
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
    e.size = e.is_dir ? 0 : metadata.size;
    e.modified = modified_text(metadata.last_write_time);
    return e;
}

bool is_link(int dir, const platform::ListedEntry& entry) {
    if (entry.type == platform::EntryType::symlink) return true;
    if (entry.type != platform::EntryType::unknown) return false;
    const auto own = platform::metadata_at(dir, entry.name.c_str(), platform::FollowLinks::no);
    return own && own->reparse_tag == platform::IO_REPARSE_TAG_SYMLINK;
}

// A pre-order walk with a stack of its own, so that no depth can exhaust the thread's stack,
// and with few descriptors: a folder's descriptor is let go when the walk goes down into a
// plain subfolder and found again through that subfolder's "..", checked by device and inode.
// A folder entered through a link keeps its parent's descriptor, since its ".." leads
// elsewhere.
class Collector {
  public:
    explicit Collector(const WorkspaceRoot& root) : root_(root) {}

    std::expected<std::vector<WorkspaceEntry>, std::string> run() && {
        auto dir = platform::open_beneath(root_, "", O_RDONLY | O_DIRECTORY | O_NONBLOCK);
        if (!dir) return std::unexpected(failure(DIRECTORY_FAILURE, root_.path, dir.error()));
        if (auto r = push(std::move(*dir), std::string(), false); !r)
            return std::unexpected(r.error());
        while (!frames_.empty()) {
            if (auto r = step(); !r) return std::unexpected(r.error());
        }
        return std::move(entries_);
    }

  private:
    static constexpr std::string_view DIRECTORY_FAILURE = "Failed to read workspace directory ";
    static constexpr std::string_view ENTRY_FAILURE = "Failed to read workspace entry in ";
    static constexpr std::string_view METADATA_FAILURE = "Failed to read metadata for ";

    struct Frame {
        UniqueFd dir;  // let go while the walk is below a plain subfolder
        std::string relative;
        platform::EntryStatus status;  // checked against its ".." when the walk comes back up
        bool through_link;  // entered through a link: its ".." is not the frame above
        std::vector<platform::ListedEntry> entries;
        std::size_t next = 0;
    };

    std::string full_path(std::string_view relative) const {
        return relative.empty() ? root_.path : platform::join_path(root_.path, relative);
    }

    std::expected<void, std::string> push(UniqueFd dir, std::string relative, bool through_link) {
        const auto status = platform::status_of(dir.get());
        if (!status)
            return std::unexpected(failure(DIRECTORY_FAILURE, full_path(relative), status.error()));
        auto entries = platform::read_whole_listing(dir.get());
        if (!entries)
            return std::unexpected(failure(ENTRY_FAILURE, full_path(relative), entries.error()));
        // A file being written, or left by a writer killed half-way, is not the user's entry.
        std::erase_if(*entries, [](const platform::ListedEntry& entry) {
            return platform::is_write_temporary_name(entry.name);
        });
        descent_.emplace(status->device, status->inode);
        frames_.push_back(Frame{std::move(dir), std::move(relative), *status, through_link,
                                std::move(*entries), 0});
        return {};
    }

    std::expected<void, std::string> step() {
        Frame& top = frames_.back();
        if (top.next == top.entries.size()) return pop();
        const platform::ListedEntry& entry = top.entries[top.next++];
        std::string relative = top.relative;
        platform::append_path_component(relative, entry.name);
        const int dir = top.dir.get();
        const auto metadata =
            platform::metadata_at(dir, entry.name.c_str(), platform::FollowLinks::yes);
        if (!metadata)
            return std::unexpected(
                failure(METADATA_FAILURE, full_path(relative), metadata.error()));
        entries_.push_back(make_entry(entry.name, relative, *metadata));
        if (!metadata->is_directory()) return {};

        const bool through_link = is_link(dir, entry);
        auto child = open_child(dir, entry, relative, through_link);
        if (!child)
            return std::unexpected(failure(DIRECTORY_FAILURE, full_path(relative), child.error()));
        if (!*child) return {};
        if (!through_link) top.dir.reset();  // found again through the child's ".."
        return push(std::move(**child), std::move(relative), through_link);
    }

    std::expected<void, std::string> pop() {
        Frame done = std::move(frames_.back());
        frames_.pop_back();
        descent_.erase({done.status.device, done.status.inode});
        if (frames_.empty() || frames_.back().dir.valid()) return {};
        Frame& parent = frames_.back();
        // A parent moved away while the walk was below it is not the folder it left.
        auto up = platform::open_folder_above(done.dir.get(), parent.status, O_RDONLY | O_NOFOLLOW,
                                              ENOENT);
        if (!up)
            return std::unexpected(
                failure(DIRECTORY_FAILURE, full_path(parent.relative), up.error()));
        parent.dir = std::move(*up);
        return {};
    }

    // The folder to walk into, or nothing when it must not be entered.
    std::expected<std::optional<UniqueFd>, int> open_child(int dir,
                                                           const platform::ListedEntry& entry,
                                                           const std::string& relative,
                                                           bool through_link) {
        constexpr int FLAGS = O_RDONLY | O_DIRECTORY | O_NONBLOCK;
        std::expected<UniqueFd, int> child;
        if (through_link) {
            child = platform::open_beneath(root_, relative, FLAGS);
            if (!child && child.error() == EXDEV) return std::nullopt;
        } else {
            child = platform::open_at(dir, entry.name, FLAGS | O_NOFOLLOW);
        }
        if (!child) return std::unexpected(child.error());
        const auto status = platform::status_of(child->get());
        if (!status) return std::unexpected(status.error());
        if (descent_.contains({status->device, status->inode})) return std::nullopt;
        return std::optional<UniqueFd>(std::move(*child));
    }

    const WorkspaceRoot& root_;
    std::vector<WorkspaceEntry> entries_;
    std::vector<Frame> frames_;                  // the folders on the way down, root first
    // The same folders by device and inode, to refuse a cycle.
    std::set<std::pair<std::uint64_t, std::uint64_t>> descent_;
};

}  // namespace

std::expected<std::vector<WorkspaceEntry>, std::string> collect_workspace_entries(
    const WorkspaceRoot& root) {
    return Collector(root).run();
}

}  // namespace kelvo::workspace
