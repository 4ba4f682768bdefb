#pragma once

#include <string_view>

#include "args.h"
#include "invoke.h"

namespace kelvo::commands {

// Stores `content` as the whole file, creating missing folders above it. An existing file is
// replaced in one step, so a failed save leaves the old file whole.
CommandResult save_filter_file(std::string_view path, std::string_view content);

// The file's text as a JSON string; only a regular file of valid UTF-8 within the size cap.
CommandResult load_filter_file(std::string_view path);

CommandResult save_filter_file_command(const ArgReader& args);
CommandResult load_filter_file_command(const ArgReader& args);

}  // namespace kelvo::commands
