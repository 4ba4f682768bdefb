#include "search/folder_batch.h"

namespace kelvo::search {

void write_folder_batch_result(const FolderBatchResult&, std::string&) {}

std::vector<SearchRoot> batch_candidate_folders(std::span<const std::string>,
                                                const CompiledFilters&) {
    return {};
}

BatchFolderScan scan_folder(const SearchRoot&, const CompiledFilters&) {
    return {};
}

std::expected<FolderBatchResult, std::string> search_folder_batch_blocking_task(
    std::vector<Filter> filters, std::vector<std::string> folders, std::size_t limit,
    std::size_t thread_count) {
    return search_folder_batch_blocking_task(std::move(filters), std::move(folders), limit,
                                             thread_count, pool_cache());
}

std::expected<FolderBatchResult, std::string> search_folder_batch_blocking_task(
    std::vector<Filter>, std::vector<std::string>, std::size_t, std::size_t, PoolCache&) {
    return FolderBatchResult{};
}

}  // namespace kelvo::search
