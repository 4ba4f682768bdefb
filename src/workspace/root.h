#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace kelvo::workspace {

// A checked workspace root: its canonical path and a descriptor of that folder. Everything a
// command touches is looked up relative to the descriptor, so renaming or swapping the path
// after the check cannot move a command outside the folder that was checked.
struct WorkspaceRoot {
    std::string path;  // canonical: absolute, every link resolved
    platform::UniqueFd dir;
};

// The root as the page sent it: trimmed of white space, then of double quotes at either end,
// canonicalised (against the current folder when relative) and required to be a folder.
std::expected<WorkspaceRoot, std::string> validate_workspace_root(std::string_view root);

}  // namespace kelvo::workspace
