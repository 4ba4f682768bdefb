#pragma once

#include <expected>
#include <string>

#include "commands/arg_reader.h"
#include "commands/call.h"
#include "search/match_records.h"
#include "streaming/walk.h"

namespace kelvo::commands {

// The two round-based searches, run on a task's thread: each reads its arguments, makes its
// run current and blocks until the run has sent "completed" and cleared its marks.
// `search_streaming` sends the matches in its messages and answers null;
// `search_with_progress` collects them and answers them as an array.
CommandResult search_streaming_command(const ArgReader& args);
CommandResult search_with_progress_command(const ArgReader& args);

// What each command does with its job once the run is current: runs the search, clears the
// run's marks whatever its outcome, and hands back the error text or the collected matches.
std::expected<void, std::string> search_streaming_blocking_task(streaming::StreamingSearchJob job);
std::expected<search::MatchRecords, std::string> search_with_progress_blocking_task(
    streaming::StreamingSearchJob job);

}  // namespace kelvo::commands
