#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dir_reader.h"
#include "search/filters.h"
#include "search/mount_roots.h"
#include "search/result.h"

namespace kelvo::search {

// What one direct entry of a folder listing gives a scan that reads one level at a time.
// Links, and the roots of other mounted file systems, give nothing: they are neither reported
// nor searched further.
struct ListedEntry {
    bool is_subfolder = false;          // a folder that may be searched
    std::optional<SearchResult> match;  // set when the entry passes every filter
};

// Tests one entry whose path is `path`, with the listing's own data: metadata is fetched before
// the path tests only for entries of unknown type and for folders that `mounts` names as
// possible mount roots, otherwise only for an entry whose path tests passed. An entry that
// vanished since it was listed gives nothing.
ListedEntry take_listed_entry(const platform::DirReader& reader, const platform::DirEntry& entry,
                              std::string_view path, const CompiledFilters& filters,
                              const MountRoots& mounts);

// The entry's outcome when its listed type and path tests settle it without metadata: a link,
// or an entry that fails the path tests (a folder is then only searched further). Nullopt when
// `take_listed_entry` must read the entry's metadata.
std::optional<ListedEntry> settled_without_metadata(const platform::DirEntry& entry,
                                                    std::string_view path,
                                                    const CompiledFilters& filters,
                                                    const MountRoots& mounts);

// The paths of one folder's entries, built in one buffer: the folder's text, a separator
// unless the text already ends in one, and the entry's name.
class EntryPaths {
  public:
    explicit EntryPaths(std::string folder);
    // Valid until the next call.
    const std::string& of(std::string_view name);

  private:
    std::string path_;
    std::size_t base_;
};

}  // namespace kelvo::search
