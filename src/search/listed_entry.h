#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dir_reader.h"
#include "search/filters.h"
#include "search/mount_roots.h"

namespace kelvo::search {

// What one direct entry of a folder listing gives a scan that reads one level at a time.
// Links, and the roots of other mounted file systems, give nothing: they are neither reported
// nor searched further.
struct ListedEntry {
    bool is_subfolder = false;                // a folder that may be searched
    std::optional<platform::Metadata> match;  // the entry's metadata, when it passes every filter
};

// Tests one entry whose path is `path`, with the listing's own data: metadata is fetched before
// the path tests only for entries of unknown type and for folders that `mounts` names as
// possible mount roots, otherwise only for an entry whose path tests passed. An entry that
// vanished since it was listed gives nothing.
ListedEntry take_listed_entry(const platform::DirReader& reader, const platform::DirEntry& entry,
                              std::string_view path, const CompiledFilters& filters,
                              const MountRoots& mounts);

// `take_listed_entry` in its two halves, for a caller that reads an entry's metadata apart from
// its listing (on another thread, say). First what the listed type and the path tests tell:
// the outcome itself when no metadata is needed (a link, or an entry that fails the path
// tests), else which metadata step is left.
struct FirstLook {
    enum class Next : std::uint8_t {
        nothing,             // `outcome` is final
        metadata_then_tests, // the listed type is not to be trusted: all tests follow the metadata
        metadata_for_match,  // the path tests passed; `outcome.is_subfolder` is final
    };
    Next next = Next::nothing;
    ListedEntry outcome;
};
FirstLook look_at_listed_entry(const platform::DirEntry& entry, std::string_view path,
                               const CompiledFilters& filters, const MountRoots& mounts);
// The outcome of an entry whose first look left a metadata step.
ListedEntry finish_listed_entry(const platform::DirReader& reader, const platform::DirEntry& entry,
                                std::string_view path, const FirstLook& look,
                                const CompiledFilters& filters);

// The paths of one folder's entries, built in one buffer: the folder's text, a separator
// unless the text already ends in one, and the entry's name.
class EntryPaths {
  public:
    explicit EntryPaths(std::string folder);
    // Valid until the next call.
    const std::string& of(std::string_view name);
    // The text an entry's tests are made on, valid until the next call: the name alone for an
    // entry that the listing reports as neither a folder nor a link when no filter looks at
    // paths, which gives the tests' outcome without forming the path; the path otherwise.
    std::string_view for_tests(const platform::DirEntry& entry, const CompiledFilters& filters);

  private:
    std::string path_;
    std::size_t base_;
};

}  // namespace kelvo::search
