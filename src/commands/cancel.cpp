/*
 * Stops a search run by storing its id in the shared cancel mark.
 */
#include "commands/cancel.h"

#include "streaming/run_ids.h"

namespace kelvo::commands {

void cancel_search(std::optional<std::uint64_t> run_id) noexcept {
    // Without an id, the current run is taken. An id of 0, whether given or current, stores
    // nothing.
    const std::uint64_t id =
        run_id ? *run_id : streaming::CURRENT_RUN_ID.load(std::memory_order_relaxed);
    if (id != 0) streaming::CANCEL_RUN_ID.store(id, std::memory_order_relaxed);
}

CommandResult cancel_search_command(const ArgReader& args) {
    auto run_id = args.optional_unsigned("runId");
    if (!run_id) return std::unexpected(std::move(run_id.error()));
    cancel_search(*run_id);
    return "null";
}

}  // namespace kelvo::commands
