#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/query.h"

namespace kelvo::search {

// Where a search starts: a folder or drive root, exactly as its producer accepted it.
struct SearchRoot {
    std::string path;

    bool operator==(const SearchRoot&) const = default;
};

// The folders named by one text, one per line, pulled one at a time: each line is trimmed,
// and yielded only when it names a folder (links followed). Lines are tested only when pulled.
class RootLines {
  public:
    explicit RootLines(std::string_view text) : rest_(text) {}
    std::optional<SearchRoot> next();

  private:
    std::string_view rest_;
    bool done_ = false;
};

RootLines parse_root_lines(std::string_view text);

// The folder lines of every "subfolder" row that has a value, in row and line order, pulled one
// at a time so that a caller can learn whether there is any root before testing the rest.
class SubfolderRoots {
  public:
    explicit SubfolderRoots(std::span<const Filter> filters) : filters_(filters) {}
    std::optional<SearchRoot> next();

  private:
    std::span<const Filter> filters_;
    std::size_t row_ = 0;
    std::optional<RootLines> lines_;
};

SubfolderRoots subfolder_roots(std::span<const Filter> filters);

// The root of one drive when its metadata can be read. On Linux a drive is a mounted file
// system and `mount_point` is its folder.
std::optional<SearchRoot> probe_drive_root(std::string_view mount_point);

// Every drive root: the real mounted file systems, "/" first, the others in byte order.
std::vector<SearchRoot> list_drive_roots();

}  // namespace kelvo::search
