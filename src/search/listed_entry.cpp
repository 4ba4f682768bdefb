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

ListedEntry take_listed_entry(const platform::DirReader& reader, const platform::DirEntry& entry,
                              std::string_view path, const CompiledFilters& filters,
                              const MountRoots& mounts) {
    ListedEntry out;
    if (entry.type == EntryType::symlink) return out;
    std::optional<Metadata> metadata;
    // A folder may be the root of another mounted file system, which counts as a link.
    if (entry.type == EntryType::unknown ||
        (entry.type == EntryType::directory && mounts.may_be_mount_root(path))) {
        metadata = plain_metadata(reader, entry);
        if (!metadata) return out;
    }
    const bool is_folder = metadata ? metadata->is_directory() : entry.type == EntryType::directory;
    out.is_subfolder = is_folder && may_descend(path, filters);
    if (!matches_entry(path, is_folder, filters)) return out;
    if (!metadata) {
        metadata = plain_metadata(reader, entry);
        // Mounted since the table was read: neither reported nor searched.
        if (!metadata) return ListedEntry{};
    }
    if (matches_metadata(*metadata, filters)) out.match = make_search_result(path, *metadata);
    return out;
}

EntryPaths::EntryPaths(std::string folder) : path_(std::move(folder)) {
    platform::append_path_component(path_, {});
    base_ = path_.size();
}

const std::string& EntryPaths::of(std::string_view name) {
    path_.resize(base_);
    path_.append(name);
    return path_;
}

}  // namespace kelvo::search
