#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "platform/read_file.h"

// The five workspace commands. Each takes its arguments as the dispatcher read them and
// answers compact JSON on success or the error text that rejects the call.
namespace kelvo::workspace {

using WorkspaceAnswer = std::expected<std::string, std::string>;

// The largest file the workspace reads, and so the largest content it writes: a file that
// could be written but not read back would be lost to the page.
inline constexpr std::uint64_t MAX_WORKSPACE_FILE_SIZE = platform::MAX_READ_FILE_SIZE;

// The whole tree below the root as a JSON array of entries, folders first.
WorkspaceAnswer list_workspace_entries(std::string_view root);

// The file's content as a JSON string.
WorkspaceAnswer read_workspace_file(std::string_view root, std::string_view relative_path);

// Replaces (or creates) the file with `content`; answers "null". Content larger than
// MAX_WORKSPACE_FILE_SIZE is refused before anything on disk changes.
WorkspaceAnswer write_workspace_file(std::string_view root, std::string_view relative_path,
                                     std::string_view content);

// Creates an empty file or a folder, with any missing folders above it; answers "null".
WorkspaceAnswer create_workspace_entry(std::string_view root, std::string_view relative_path,
                                       bool is_dir);

// Removes a file, a link, or a folder with everything inside it; answers "null".
WorkspaceAnswer delete_workspace_entry(std::string_view root, std::string_view relative_path);

}  // namespace kelvo::workspace
