#pragma once

#include <cstdint>
#include <string_view>

#include "commands/arg_reader.h"
#include "commands/call.h"

namespace kelvo::commands {

// Stores `content` as the whole file, creating missing folders above it. An existing file is
// A filter file is a few kilobytes of rows. The window waits for the load on its main thread,
// so a mistaken pick of a huge file is refused unread rather than freezing it.
inline constexpr std::uint64_t MAX_FILTER_FILE_SIZE = 1024 * 1024;

// Stores `content` as the whole file, creating missing folders above it. An existing file is
// replaced in one step, so a failed save leaves the old file whole. Content of more than
// MAX_FILTER_FILE_SIZE bytes, which could not be loaded back, is refused before anything on disk
// changes.
CommandResult save_filter_file(std::string_view path, std::string_view content);

// The file's text as a JSON string; only a regular file of valid UTF-8 of at most
// MAX_FILTER_FILE_SIZE bytes.
CommandResult load_filter_file(std::string_view path);

CommandResult save_filter_file_command(const ArgReader& args);
CommandResult load_filter_file_command(const ArgReader& args);

}  // namespace kelvo::commands
