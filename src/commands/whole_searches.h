#pragma once

#include <span>
#include <vector>

#include "commands/arg_reader.h"
#include "commands/call.h"
#include "search/query.h"
#include "search/roots.h"

namespace kelvo::commands {

// The roots of `search`: the folders of its "subfolder" rows; else its "drive" values (every
// drive when there is none, or when one is "all" in any case); else those drive values whose
// metadata can be read.
std::vector<search::SearchRoot> choose_search_roots(std::span<const search::Filter> filters);

// The three one-answer searches, run on a task's thread: each reads its arguments and blocks
// until its search ends.
CommandResult search_command(const ArgReader& args);
CommandResult search_in_root_command(const ArgReader& args);
CommandResult search_folder_batch_command(const ArgReader& args);

}  // namespace kelvo::commands
