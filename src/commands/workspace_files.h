#pragma once

#include "commands/arg_reader.h"
#include "commands/call.h"

namespace kelvo::commands {

// The workspace commands' arguments read in their order; the work is the workspace's own.
CommandResult list_workspace_entries_command(const ArgReader& args);
CommandResult read_workspace_file_command(const ArgReader& args);
CommandResult write_workspace_file_command(const ArgReader& args);
CommandResult create_workspace_entry_command(const ArgReader& args);
CommandResult delete_workspace_entry_command(const ArgReader& args);

}  // namespace kelvo::commands
