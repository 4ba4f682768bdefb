#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/confined_open.h"

namespace kelvo::workspace {

// A checked workspace root: everything a command touches is opened beneath it.
using WorkspaceRoot = platform::ConfinedRoot;

// The root as the page sent it: trimmed of white space, then of double quotes at either end,
// canonicalised (against the current folder when relative) and required to be a folder.
std::expected<WorkspaceRoot, std::string> validate_workspace_root(std::string_view root);

}  // namespace kelvo::workspace
