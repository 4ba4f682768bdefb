#pragma once

#include <expected>
#include <string>
#include <vector>

#include "workspace/listing.h"
#include "workspace/root.h"

namespace kelvo::workspace {

// Every file and folder below the root, in pre-order (an entry, then what is below it).
// Links are followed for the kind and metadata of an entry, but the walk never enters a
// folder already on its own way down (so a link back up cannot make it endless) nor a link
// whose target lies outside the root. The temporary files of writes (see
// platform/temporary_file.h) are left out. The first failure ends the walk with its error
// text.
std::expected<std::vector<WorkspaceEntry>, std::string> collect_workspace_entries(
    const WorkspaceRoot& root);

}  // namespace kelvo::workspace
