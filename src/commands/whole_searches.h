#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "commands/arg_reader.h"
#include "commands/call.h"
#include "search/query.h"
#include "search/result.h"
#include "search/roots.h"

namespace kelvo::commands {

// The roots of `search`: the folders of its "subfolder" rows; else its "drive" values (every
// drive when there is none, or when one is "all" in any case); else those drive values whose
// metadata can be read.
std::vector<search::SearchRoot> choose_search_roots(std::span<const search::Filter> filters);

// What `search` runs once its roots are chosen: the root search over them, limited to
// SEARCH_LIMIT matches.
std::vector<search::SearchResult> search_blocking_task(std::vector<search::Filter> filters,
                                                       std::vector<search::SearchRoot> roots);

// What `search_in_root` runs: the root search below `root`, taken exactly as received, or no
// match when that path's metadata cannot be read.
std::vector<search::SearchResult> search_in_root_blocking_task(std::vector<search::Filter> filters,
                                                               std::string root,
                                                               std::uint64_t limit);

// The three one-answer searches, run on a task's thread: each reads its arguments and blocks
// until its search ends.
CommandResult search_command(const ArgReader& args);
CommandResult search_in_root_command(const ArgReader& args);
CommandResult search_folder_batch_command(const ArgReader& args);

}  // namespace kelvo::commands
