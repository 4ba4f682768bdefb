#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>
#include <vector>

#include "search/filters.h"
#include "search/query.h"
#include "search/result.h"
#include "search/roots.h"

namespace kelvo::search {

// The most results one walk takes from the shared budget at a time.
inline constexpr std::size_t QUOTA_CHUNK = 32;

// Walks every root recursively, in parallel across roots on the default pool, and answers at
// most `limit` matches: root order, walk order within a root. Errors of the file system are
// skipped; there is no error result.
std::vector<SearchResult> scan_roots(std::vector<Filter> filters, std::vector<SearchRoot> roots,
                                     std::size_t limit);

// One root's walk for `scan_roots`, reserving results from `result_budget` QUOTA_CHUNK at a
// time and giving back what it did not use.
std::vector<SearchResult> walk_root(std::string_view root, const CompiledFilters& filters,
                                    std::atomic<std::size_t>& result_budget);

}  // namespace kelvo::search
