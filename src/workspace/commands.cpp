#include "workspace/commands.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "json/json_writer.h"
#include "platform/atomic_write.h"
#include "platform/confined_open.h"
#include "platform/entry_at.h"
#include "platform/os_error.h"
#include "platform/read_file.h"
#include "platform/remove_tree.h"
#include "platform/text.h"
#include "workspace/listing.h"
#include "workspace/root.h"
#include "workspace/workspace_entries.h"
#include "workspace/workspace_path.h"

namespace kelvo::workspace {
namespace {

constexpr std::string_view ESCAPE = "Path cannot escape workspace root";
constexpr std::string_view ALREADY_EXISTS = "Entry already exists";
constexpr std::string_view DOES_NOT_EXIST = "Entry does not exist";

std::unexpected<std::string> fail(std::string_view text) {
    return std::unexpected(std::string(text));
}

std::unexpected<std::string> fail(std::string_view prefix, int error) {
    return std::unexpected(std::string(prefix) + platform::describe_os_error(error));
}

// An escape keeps its own answer whichever step met it.
std::unexpected<std::string> fail_or_escape(std::string_view prefix, int error) {
    return error == EXDEV ? fail(ESCAPE) : fail(prefix, error);
}

// The root checked and the path cleaned: the first two steps of every file command.
struct Target {
    WorkspaceRoot root;
    WorkspacePath path;
};

std::expected<Target, std::string> target(std::string_view root, std::string_view relative) {
    auto checked = validate_workspace_root(root);
    if (!checked) return std::unexpected(std::move(checked.error()));
    auto path = resolve_workspace_path(relative);
    if (!path) return std::unexpected(std::move(path.error()));
    return Target{std::move(*checked), std::move(*path)};
}

bool entry_exists(const platform::ParentAndName& entry) {
    return platform::status_at(entry.dir.get(), entry.name).has_value();
}

// Whether the link at `relative` leads to a folder inside the root; only the error text of a
// failed delete depends on it.
bool leads_to_folder(const WorkspaceRoot& root, std::string_view relative) {
    const auto target = platform::open_beneath(root, relative, O_PATH);
    if (!target) return false;
    const auto status = platform::status_of(target->get());
    return status && status->kind == platform::EntryKind::folder;
}

std::string json_string(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    json::append_json_string(out, text);
    return out;
}

}  // namespace

WorkspaceAnswer list_workspace_entries(std::string_view root) {
    const auto checked = validate_workspace_root(root);
    if (!checked) return std::unexpected(checked.error());
    auto entries = collect_workspace_entries(*checked);
    if (!entries) return std::unexpected(std::move(entries.error()));
    std::ranges::stable_sort(*entries, compare_workspace_entries);
    std::string out;
    write_workspace_entries(*entries, out);
    return out;
}

WorkspaceAnswer read_workspace_file(std::string_view root, std::string_view relative_path) {
    const auto t = target(root, relative_path);
    if (!t) return std::unexpected(t.error());
    // Look first without opening for reading: opening a FIFO or a device could block or act.
    const auto found = platform::open_beneath(t->root, t->path.text(), O_PATH);
    if (!found) {
        if (found.error() == EXDEV) return fail(ESCAPE);
        return std::unexpected("File does not exist: " + platform::to_lossy_utf8(relative_path));
    }
    const auto status = platform::status_of(found->get());
    if (!status)
        return std::unexpected("File does not exist: " + platform::to_lossy_utf8(relative_path));
    if (status->kind == platform::EntryKind::folder)
        return fail("Cannot read directory contents as a file");
    if (status->kind != platform::EntryKind::regular_file)
        return fail("Failed to read file: ", EINVAL);

    // The name is looked up again, and may lead elsewhere by now: the descriptor read is
    // checked once more, so only a regular file is ever read.
    const auto file = platform::open_beneath(t->root, t->path.text(), platform::CHECKED_OPEN_FLAGS);
    if (!file) return fail_or_escape("Failed to read file: ", file.error());
    const auto content = platform::read_regular_fd(file->get(), MAX_WORKSPACE_FILE_SIZE);
    if (!content) return fail("Failed to read file: ", content.error());
    if (!platform::is_valid_utf8(*content))
        return std::unexpected("Failed to read file: " +
                               std::string(platform::NOT_UTF8_DESCRIPTION));
    return json_string(*content);
}

WorkspaceAnswer write_workspace_file(std::string_view root, std::string_view relative_path,
                                     std::string_view content) {
    const auto t = target(root, relative_path);
    if (!t) return std::unexpected(t.error());
    if (t->path.is_root()) return fail("Failed to write file: ", EISDIR);
    if (content.size() > MAX_WORKSPACE_FILE_SIZE) return fail("Failed to write file: ", EFBIG);
    auto parent = platform::make_parent_beneath(t->root, t->path.text());
    if (!parent) return fail_or_escape("Failed to create directory: ", parent.error());
    // A link inside the root is written through to its target, as long as that stays inside.
    const auto file = platform::follow_links_beneath(t->root, std::move(*parent), t->path.text());
    if (!file) return fail_or_escape("Failed to write file: ", file.error());
    const auto written = platform::write_file_atomically_at(file->dir.get(), file->name, content);
    if (!written) return fail("Failed to write file: ", written.error());
    return "null";
}

WorkspaceAnswer create_workspace_entry(std::string_view root, std::string_view relative_path,
                                       bool is_dir) {
    const auto t = target(root, relative_path);
    if (!t) return std::unexpected(t.error());
    if (t->path.is_root()) return fail(ALREADY_EXISTS);
    // A link counts as existing even when its target does not: creating "through" it would
    // create whatever it points at.
    if (const auto seen = platform::open_parent_beneath(t->root, t->path.text()); seen) {
        if (entry_exists(*seen)) return fail(ALREADY_EXISTS);
    } else if (seen.error() == EXDEV) {
        return fail(ESCAPE);
    }

    const std::string_view parent_failure =
        is_dir ? "Failed to create folder: " : "Failed to create parent folder: ";
    const auto parent = platform::make_parent_beneath(t->root, t->path.text());
    if (!parent) return fail_or_escape(parent_failure, parent.error());
    if (is_dir) {
        const auto made = platform::make_folder_at(parent->dir.get(), parent->name);
        if (made) return "null";
        return made.error() == EEXIST ? fail(ALREADY_EXISTS)
                                      : fail("Failed to create folder: ", made.error());
    }
    // An entry that appeared since the check (a link included) is never truncated or written
    // through.
    const auto created = platform::create_new_file_at(parent->dir.get(), parent->name);
    if (created) return "null";
    return created.error() == EEXIST ? fail(ALREADY_EXISTS)
                                     : fail("Failed to create file: ", created.error());
}

WorkspaceAnswer delete_workspace_entry(std::string_view root, std::string_view relative_path) {
    const auto t = target(root, relative_path);
    if (!t) return std::unexpected(t.error());
    // Deleting "the root itself" would delete the whole workspace.
    if (t->path.is_root()) return fail(ESCAPE);
    const auto entry = platform::open_parent_beneath(t->root, t->path.text());
    if (!entry) return entry.error() == EXDEV ? fail(ESCAPE) : fail(DOES_NOT_EXIST);
    const auto own = platform::status_at(entry->dir.get(), entry->name);
    if (!own) return fail(DOES_NOT_EXIST);

    if (own->kind == platform::EntryKind::folder) {
        const auto removed = platform::remove_tree_at(entry->dir.get(), entry->name);
        if (!removed) return fail("Failed to delete folder: ", removed.error());
        return "null";
    }
    // A link goes itself, never its target: a link that points outside the root, or nowhere
    // at all, is still an entry inside it, and one that could not be removed would stay in
    // the listing for good.
    const auto removed = platform::remove_entry_at(entry->dir.get(), entry->name);
    if (removed) return "null";
    const bool to_folder =
        own->kind == platform::EntryKind::link && leads_to_folder(t->root, t->path.text());
    return fail(to_folder ? "Failed to delete folder: " : "Failed to delete file: ",
                removed.error());
}

}  // namespace kelvo::workspace
