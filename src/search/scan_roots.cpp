#include "search/scan_roots.h"

namespace kelvo::search {

std::vector<SearchResult> scan_roots(std::vector<Filter>, std::vector<SearchRoot>, std::size_t) {
    return {};
}

std::vector<SearchResult> walk_root(std::string_view, const CompiledFilters&,
                                    std::atomic<std::size_t>&) {
    return {};
}

}  // namespace kelvo::search
