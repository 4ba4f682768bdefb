/*
 * Decides, for each entry of a folder listing, whether it is a subfolder to search further and
 * whether it matches the filters. Metadata is fetched only when the listed type cannot be trusted
 * or the path tests have already passed. look_at_listed_entry decides from the listing alone and
 * records which metadata step is left. finish_listed_entry performs that step, and
 * take_listed_entry runs the two in turn.
 */
#include "search/listed_entry.h"

#include "platform/path.h"

namespace kelvo::search {

using platform::EntryType;
using platform::Metadata;

namespace {

// The entry's own metadata, unless it vanished or is a link or another file system's root.
std::optional<Metadata> plain_metadata(const platform::DirReader& reader,
                                       const platform::DirEntry& entry) {
    auto fetched = reader.metadata(entry);
    if (!fetched || fetched->is_name_surrogate()) return std::nullopt;
    return *fetched;
}

}  // namespace

FirstLook look_at_listed_entry(const platform::DirEntry& entry, std::string_view path,
                               const CompiledFilters& filters, const MountRoots& mounts) {
    FirstLook look;
    // A link leaves both fields unset, so a link to a folder is neither reported nor descended.
    if (entry.type == EntryType::symlink) return look;
    // A folder may be the root of another mounted file system, which counts as a link.
    if (entry.type == EntryType::unknown ||
        (entry.type == EntryType::directory && mounts.may_be_mount_root(path))) {
        // Here even is_subfolder waits for the fetched metadata, which alone tells whether the
        // entry is a folder.
        look.next = FirstLook::Next::metadata_then_tests;
        return look;
    }
    const bool is_folder = entry.type == EntryType::directory;
    // This is decided whether or not the entry matches, because a folder that fails the filters
    // may still contain matching entries.
    look.outcome.is_subfolder = is_folder && may_descend(path, filters);
    if (matches_entry(path, is_folder, filters)) look.next = FirstLook::Next::metadata_for_match;
    return look;
}

ListedEntry finish_listed_entry(const platform::DirReader& reader, const platform::DirEntry& entry,
                                std::string_view path, const FirstLook& look,
                                const CompiledFilters& filters) {
    // Also when the path tests passed: an entry mounted on since the table was read is
    // neither reported nor searched.
    const std::optional<Metadata> metadata = plain_metadata(reader, entry);
    // A vanished entry gives nothing, even when its first look had already found a subfolder.
    if (!metadata) return ListedEntry{};
    ListedEntry out = look.outcome;
    bool passed = look.next == FirstLook::Next::metadata_for_match;
    if (look.next == FirstLook::Next::metadata_then_tests) {
        const bool is_folder = metadata->is_directory();
        out.is_subfolder = is_folder && may_descend(path, filters);
        passed = matches_entry(path, is_folder, filters);
    }
    // The metadata tests run last, after the cheaper path tests. A match carries the fetched
    // metadata.
    if (passed && matches_metadata(*metadata, filters)) out.match = *metadata;
    return out;
}

ListedEntry take_listed_entry(const platform::DirReader& reader, const platform::DirEntry& entry,
                              std::string_view path, const CompiledFilters& filters,
                              const MountRoots& mounts) {
    const FirstLook look = look_at_listed_entry(entry, path, filters, mounts);
    if (look.next == FirstLook::Next::nothing) return look.outcome;
    return finish_listed_entry(reader, entry, path, look, filters);
}

EntryPaths::EntryPaths(std::string folder) : path_(std::move(folder)) {
    // The empty component adds the separator unless one ends the text, and base_ marks where names
    // start. For example, "/a" becomes "/a/" with base_ 3, and of("x") then gives "/a/x".
    platform::append_path_component(path_, {});
    base_ = path_.size();
}

const std::string& EntryPaths::of(std::string_view name) {
    path_.resize(base_);
    path_.append(name);
    return path_;
}

std::string_view EntryPaths::for_tests(const platform::DirEntry& entry,
                                       const CompiledFilters& filters) {
    // With no path tests, matches_entry returns before normalizing the path and reads only the
    // name's extension and text. Folders need the full path for may_descend.
    const bool name_suffices =
        (entry.type == EntryType::file || entry.type == EntryType::other) && !filters.tests_paths();
    return name_suffices ? entry.name : std::string_view(of(entry.name));
}

}  // namespace kelvo::search
