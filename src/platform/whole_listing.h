#pragma once

#include <expected>
#include <string>
#include <vector>

#include "platform/dir_reader.h"

namespace kelvo::platform {

// One entry of a folder's listing, kept after the listing's descriptor is gone.
struct ListedEntry {
    std::string name;
    EntryType type;
};

// The whole listing of the open folder `dir`, for walks that act on its entries afterwards:
// removing entries or going down cannot disturb a listing already read, and a deep tree
// holds its names, not a listing buffer or a descriptor, per level. The listing is read
// through a descriptor of its own (any descriptor of the folder will do, O_PATH included),
// so the folder can be listed again, and the caller's descriptor is left as it was.
std::expected<std::vector<ListedEntry>, int> read_whole_listing(int dir);

}  // namespace kelvo::platform
