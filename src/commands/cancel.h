#pragma once

#include <cstdint>
#include <optional>

#include "commands/arg_reader.h"
#include "commands/call.h"

namespace kelvo::commands {

// Marks the run (the current one when no id is given) to stop at its next check; a mark for
// run 0 is never set. Does not wait for the run, and always answers null.
void cancel_search(std::optional<std::uint64_t> run_id) noexcept;

CommandResult cancel_search_command(const ArgReader& args);

}  // namespace kelvo::commands
