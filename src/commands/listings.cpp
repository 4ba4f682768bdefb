#include "commands/listings.h"

#include <algorithm>
#include <expected>
#include <optional>
#include <string>

#include "json/json_writer.h"
#include "platform/dir_reader.h"
#include "platform/os_error.h"
#include "platform/path.h"
#include "platform/stat.h"
#include "platform/text.h"
#include "search/roots.h"

namespace kelvo::commands {
namespace {

bool is_folder(std::string_view path) {
    const auto metadata = platform::path_metadata(path, platform::FollowLinks::yes);
    return metadata && metadata->is_directory();
}

// Whether a listed entry is a folder, links followed. The listing's own type settles it for
// everything but a link (or an entry of a file system that reports no type), so a folder full
// of files costs no metadata query per file.
bool leads_to_folder(platform::EntryType type, std::string_view path) {
    switch (type) {
        case platform::EntryType::directory:
            return true;
        case platform::EntryType::file:
        case platform::EntryType::other:
            return false;
        case platform::EntryType::symlink:
        case platform::EntryType::unknown:
            break;
    }
    return is_folder(path);
}

std::string json_text_array(const std::vector<std::string>& texts) {
    std::string out;
    json::append_json_string_array(out, texts);
    return out;
}

// The full path, as text, of the listing's next entry that is a folder or a link to one;
// nothing once the listing has ended, which closes it. A failed read gives its description.
std::expected<std::optional<std::string>, std::string> next_subfolder_path(
    platform::DirReader& listing) {
    for (;;) {
        // A failed read would fail again on every retry; reporting it beats a partial list.
        auto entry = listing.next();
        if (!entry) return std::unexpected(platform::describe_os_error(entry.error()));
        if (!*entry) return std::nullopt;
        const std::string path = platform::join_path(listing.path(), (*entry)->name);
        if (leads_to_folder((*entry)->type, path)) return platform::to_lossy_utf8(path);
    }
}

}  // namespace

CommandResult list_search_roots() {
    std::vector<std::string> paths;
    for (search::SearchRoot& root : search::list_drive_roots())
        paths.push_back(std::move(root.path));
    return json_text_array(paths);
}

CommandResult list_subfolders(std::string_view root) {
    const std::string folder(platform::trim_white_space(root));
    if (!is_folder(folder)) return "[]";
    auto listing = platform::DirReader::open(folder);
    if (!listing) return std::unexpected(platform::describe_os_error(listing.error()));

    std::vector<std::string> paths;
    for (;;) {
        auto path = next_subfolder_path(*listing);
        if (!path) return std::unexpected(std::move(path.error()));
        if (!*path) break;
        paths.push_back(std::move(**path));
    }
    std::ranges::sort(paths);
    return json_text_array(paths);
}

CommandResult list_search_roots_command(const ArgReader&) {
    return list_search_roots();
}

CommandResult list_subfolders_command(const ArgReader& args) {
    auto root = args.text("root");
    if (!root) return std::unexpected(std::move(root.error()));
    return list_subfolders(*root);
}

}  // namespace kelvo::commands
