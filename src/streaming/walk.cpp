#include "streaming/walk.h"

namespace kelvo::streaming {

FolderScan scan_stream_folder(FolderTask task, const search::CompiledFilters&, std::uint64_t,
                              ListingHold) {
    return FolderScan{std::move(task), {}, {}, true};
}

std::expected<std::vector<search::SearchResult>, std::string> run_streaming_search(
    std::vector<search::Filter>, std::vector<std::string>, std::uint64_t, std::uint64_t,
    std::size_t, std::size_t, bool, bool, std::shared_ptr<Channel>) {
    return std::vector<search::SearchResult>{};
}

}  // namespace kelvo::streaming
