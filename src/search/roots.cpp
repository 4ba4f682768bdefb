/*
 * Yields search roots lazily, one folder per line of user text and from the subfolder rows of a
 * query, and lists drive roots from the mount table. RootLines walks its text a line at a time,
 * skipping blank lines and lines that do not name a folder. SubfolderRoots steps through the
 * filters and runs a RootLines over each subfolder row's value, moving on to the next row when it
 * is used up.
 */
#include "search/roots.h"

#include "platform/mounts.h"
#include "platform/stat.h"
#include "platform/text.h"

namespace kelvo::search {
namespace {

constexpr std::string_view SUBFOLDER_KIND = "subfolder";

bool names_folder(std::string_view path) {
    // Links are followed, so a link to a folder counts as a folder.
    const auto m = platform::path_metadata(path, platform::FollowLinks::yes);
    return m && m->is_directory();
}

}  // namespace

std::optional<SearchRoot> RootLines::next() {
    while (!done_) {
        const auto eol = rest_.find('\n');
        std::string_view line = rest_.substr(0, eol);
        if (eol == std::string_view::npos) {
            done_ = true;
        } else {
            rest_.remove_prefix(eol + 1);
            // For example, "a\nb\n" yields a and then b and stops, rather than going on to a
            // third, empty line.
            if (rest_.empty()) done_ = true;  // no empty line after a final line feed
            // A carriage return before the line feed is dropped before trimming.
            if (line.ends_with('\r')) line.remove_suffix(1);
        }
        line = platform::trim_white_space(line);
        if (line.empty() || !names_folder(line)) continue;
        return SearchRoot{std::string(line)};
    }
    return std::nullopt;
}

RootLines parse_root_lines(std::string_view text) {
    return RootLines(text);
}

std::optional<SearchRoot> SubfolderRoots::next() {
    for (;;) {
        if (lines_) {
            if (auto root = lines_->next()) return root;
            lines_.reset();
        }
        if (row_ >= filters_.size()) return std::nullopt;
        // Rows of other types, and subfolder rows with no value, are passed over.
        const Filter& row = filters_[row_++];
        if (row.type == SUBFOLDER_KIND && row.value) lines_.emplace(*row.value);
    }
}

SubfolderRoots subfolder_roots(std::span<const Filter> filters) {
    return SubfolderRoots(filters);
}

std::optional<SearchRoot> probe_drive_root(std::string_view mount_point) {
    // Readable metadata is enough: a drive root need not pass a folder test.
    if (!platform::path_metadata(mount_point, platform::FollowLinks::yes)) return std::nullopt;
    return SearchRoot{std::string(mount_point)};
}

std::vector<SearchRoot> list_drive_roots() {
    std::vector<SearchRoot> roots;
    // The mount list already keeps only folders whose metadata can be read.
    for (std::string& point : platform::list_mount_roots()) roots.push_back({std::move(point)});
    return roots;
}

}  // namespace kelvo::search
