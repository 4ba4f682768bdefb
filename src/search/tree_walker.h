#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dir_reader.h"
#include "platform/metadata.h"

namespace kelvo::search {

// A depth-first walk below one root: the root first, each folder before its contents, entries
// in the order the file system lists them. Links are never entered, nor the roots of other
// mounted file systems, except that a root which is a link is entered. At most MAX_OPEN
// listings are open at a time: a deeper folder makes the oldest open one read the rest of its
// listing into memory.
class TreeWalker {
  public:
    static constexpr std::size_t MAX_OPEN = 10;

    explicit TreeWalker(std::string root);

    // Moves to the next item; false when the walk is over. After a folder, the walk goes into
    // it unless `skip_contents` was called.
    bool next();

    // An item that could not be read (a missing root, a folder that cannot be listed).
    bool is_error() const noexcept { return error_; }
    // The item's path: its folder's path joined with its name; the root exactly as given.
    std::string_view path() const noexcept { return path_; }
    // A folder that is neither a link nor another file system's root.
    bool is_folder();
    // The item's own metadata, links not followed; fetched once, on first request.
    std::expected<platform::Metadata, int> metadata();

    void skip_contents() noexcept { descend_ = false; }

  private:
    struct Frame {
        platform::DirReader reader;
        std::size_t path_length;
    };

    bool yield_root();
    bool yield_entry(const platform::DirEntry& entry);
    bool yield_error();
    bool enter_current();
    void keep_open_listings_within_cap();

    std::string root_;
    bool root_done_ = false;
    std::vector<Frame> stack_;
    std::string path_;
    // The current item.
    bool error_ = false;
    bool descend_ = false;
    std::optional<platform::DirEntry> entry_;  // unset for the root
    std::optional<std::expected<platform::Metadata, int>> metadata_;
};

}  // namespace kelvo::search
