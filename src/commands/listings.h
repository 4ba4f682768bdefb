#pragma once

#include <string_view>

#include "commands/arg_reader.h"
#include "commands/call.h"

namespace kelvo::commands {

// The drive roots as a JSON array of texts; never fails.
CommandResult list_search_roots();

// The direct subfolders of the (trimmed) root, links to folders included, as a JSON array of
// full paths in byte order. A root that is missing or not a folder gives an empty array; a
// folder that cannot be listed gives the system's description alone.
CommandResult list_subfolders(std::string_view root);

CommandResult list_search_roots_command(const ArgReader& args);
CommandResult list_subfolders_command(const ArgReader& args);

}  // namespace kelvo::commands
