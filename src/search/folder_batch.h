#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "search/filters.h"
#include "search/pool.h"
#include "search/query.h"
#include "search/result.h"
#include "search/roots.h"

namespace kelvo::search {

// What one folder of a batch holds, one level deep.
struct BatchFolderScan {
    std::vector<SearchResult> entries;    // matching direct entries, listing order
    std::vector<std::string> subfolders;  // direct subfolders that may be searched
};

// The answer of a folder batch. Field order is the JSON key order.
struct FolderBatchResult {
    std::vector<SearchResult> entries;      // folder order, at most the limit
    std::vector<std::string> next_folders;  // each once, ascending byte order
    std::uint64_t scanned_folders = 0;      // folders selected, repeats counted

    bool operator==(const FolderBatchResult&) const = default;
};

void write_folder_batch_result(const FolderBatchResult& result, std::string& out);

// The input folders that exist, are folders (links followed) and may be searched, in input
// order, repeats kept, texts unchanged.
std::vector<SearchRoot> batch_candidate_folders(std::span<const std::string> folders,
                                                const CompiledFilters& filters);

// The direct entries of one folder; links are neither reported nor listed.
BatchFolderScan scan_folder(const SearchRoot& folder, const CompiledFilters& filters);

// Scans the folders one level deep on the pool for `thread_count` threads and merges the
// scans in folder order. Fails only with the pool's error text.
std::expected<FolderBatchResult, std::string> search_folder_batch_blocking_task(
    std::vector<Filter> filters, std::vector<std::string> folders, std::size_t limit,
    std::size_t thread_count);

// The same with the pool taken from `pools` (a test can hand in a failing one).
std::expected<FolderBatchResult, std::string> search_folder_batch_blocking_task(
    std::vector<Filter> filters, std::vector<std::string> folders, std::size_t limit,
    std::size_t thread_count, PoolCache& pools);

}  // namespace kelvo::search
