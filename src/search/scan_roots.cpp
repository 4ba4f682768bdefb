/*
 * Compiles the filters once, then walks every root in parallel on the default pool, with all walks
 * drawing from one atomic budget of `limit` results. Each walk reserves results in chunks through
 * a Reservation and gives back any it did not use when it ends, so the walks together take at most
 * `limit`. The per-root lists are then joined in root order.
 */
#include "search/scan_roots.h"

#include <algorithm>

#include "search/pool.h"
#include "search/tree_walker.h"

namespace kelvo::search {
namespace {

// Keeps a huge limit from allocating up front: a limit of 100000 reserves room for only 2048
// results.
constexpr std::size_t JOINED_CAPACITY_CAP = 2048;

// The results one walk has taken from the shared budget and not used yet. Whatever is left is
// given back when the walk ends.
class Reservation {
  public:
    explicit Reservation(std::atomic<std::size_t>& budget) : budget_(budget) {}
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    ~Reservation() {
        if (held_ != 0) budget_.fetch_add(held_, std::memory_order_relaxed);
    }

    // Nothing left anywhere: the walk can stop.
    bool exhausted() const noexcept {
        return held_ == 0 && budget_.load(std::memory_order_relaxed) == 0;
    }

    // Takes one result, reserving up to QUOTA_CHUNK more when none is held. False when the
    // budget is empty.
    bool take_one() noexcept {
        if (held_ == 0 && !reserve()) return false;
        --held_;
        return true;
    }

  private:
    bool reserve() noexcept {
        std::size_t available = budget_.load(std::memory_order_relaxed);
        // A failed compare_exchange_weak reloads `available`, so the loop retries with the current
        // budget. Example: with 50 left, one walk takes 32 and leaves 18, and the next walk takes
        // those 18.
        for (;;) {
            if (available == 0) return false;
            const std::size_t quota = std::min(available, QUOTA_CHUNK);
            if (budget_.compare_exchange_weak(available, available - quota,
                                              std::memory_order_relaxed)) {
                held_ = quota;
                return true;
            }
        }
    }

    std::atomic<std::size_t>& budget_;
    std::size_t held_ = 0;
};

}  // namespace

std::vector<SearchResult> walk_root(std::string_view root, const CompiledFilters& filters,
                                    std::atomic<std::size_t>& result_budget) {
    std::vector<SearchResult> results;
    Reservation reservation(result_budget);
    TreeWalker walker{std::string(root)};
    while (walker.next()) {
        if (walker.is_error()) continue;
        const bool is_folder = walker.is_folder();
        if (is_folder && !may_descend(walker.path(), filters)) {
            walker.skip_contents();
            continue;
        }
        // Checked before matching and reading metadata, so every walk stops cheaply once the
        // budget is empty everywhere.
        if (reservation.exhausted()) break;
        if (!matches_entry(walker.path(), is_folder, filters)) continue;
        auto metadata = walker.metadata();
        if (!metadata || !matches_metadata(*metadata, filters)) continue;
        // Can still fail: another walk may have drained the budget since the check above.
        if (!reservation.take_one()) break;
        results.push_back(make_search_result(walker.path(), *metadata));
    }
    return results;
}

std::vector<SearchResult> scan_roots(std::vector<Filter> filters, std::vector<SearchRoot> roots,
                                     std::size_t limit) {
    if (roots.empty() || limit == 0) return {};
    const CompiledFilters compiled = compile_filters(filters);
    std::atomic<std::size_t> result_budget{limit};
    // One slot per root, so each task writes only its own list, and joining by index keeps root
    // order whichever walk finishes first.
    std::vector<std::vector<SearchResult>> per_root(roots.size());
    for_each_index_on_default_pool(roots.size(), [&](std::size_t i) {
        per_root[i] = walk_root(roots[i].path, compiled, result_budget);
    });

    std::vector<SearchResult> joined;
    joined.reserve(std::min(limit, JOINED_CAPACITY_CAP));
    for (auto& list : per_root) {
        append_within_limit(joined, list, limit);
        if (joined.size() == limit) break;
    }
    return joined;
}

}  // namespace kelvo::search
