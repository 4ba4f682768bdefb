#include "platform/whole_listing.h"

#include <fcntl.h>

#include "platform/entry_at.h"

namespace kelvo::platform {

std::expected<std::vector<ListedEntry>, int> read_whole_listing(int dir) {
    // A descriptor of its own rather than a duplicate: a duplicate shares the position, and a
    // second reading of the folder would start where the first one ended.
    auto listing = open_at(dir, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK);
    if (!listing) return std::unexpected(listing.error());
    auto reader = DirReader::adopt(std::move(*listing), std::string());
    std::vector<ListedEntry> entries;
    for (;;) {
        auto next = reader.next();
        if (!next) return std::unexpected(next.error());
        if (!*next) return entries;
        entries.push_back(ListedEntry{std::string((*next)->name), (*next)->type});
    }
}

}  // namespace kelvo::platform
