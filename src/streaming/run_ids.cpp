#include "streaming/run_ids.h"

namespace kelvo::streaming {

std::atomic<std::uint64_t> RUN_COUNTER{1};
std::atomic<std::uint64_t> CURRENT_RUN_ID{0};
std::atomic<std::uint64_t> CANCEL_RUN_ID{0};

std::uint64_t start_run(std::optional<std::uint64_t> run_id) noexcept {
    const std::uint64_t id = run_id ? *run_id : RUN_COUNTER.fetch_add(1, std::memory_order_relaxed);
    CANCEL_RUN_ID.store(0, std::memory_order_relaxed);
    CURRENT_RUN_ID.store(id, std::memory_order_relaxed);
    return id;
}

bool run_is_active(std::uint64_t run_id) noexcept {
    const std::uint64_t cancel = CANCEL_RUN_ID.load(std::memory_order_relaxed);
    const std::uint64_t current = CURRENT_RUN_ID.load(std::memory_order_relaxed);
    return cancel != run_id && current == run_id;
}

void finish_run(std::uint64_t run_id) noexcept {
    std::uint64_t expected = run_id;
    CURRENT_RUN_ID.compare_exchange_strong(expected, 0, std::memory_order_relaxed);
    // A compare-and-exchange rather than a load and a store: a cancel for a newer run that
    // lands between the two would otherwise be wiped out.
    expected = run_id;
    CANCEL_RUN_ID.compare_exchange_strong(expected, 0, std::memory_order_relaxed);
}

}  // namespace kelvo::streaming
