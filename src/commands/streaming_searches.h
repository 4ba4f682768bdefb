#pragma once

#include "commands/arg_reader.h"
#include "commands/call.h"

namespace kelvo::commands {

// The two round-based searches, run on a task's thread: each reads its arguments, makes its
// run current and blocks until the run has sent "completed" and cleared its marks.
// `search_streaming` sends the matches in its messages and answers null;
// `search_with_progress` collects them and answers them as an array.
CommandResult search_streaming_command(const ArgReader& args);
CommandResult search_with_progress_command(const ArgReader& args);

}  // namespace kelvo::commands
