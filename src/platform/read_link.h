#pragma once

#include <expected>
#include <string>

namespace kelvo::platform {

// The target text of the link `name` in the open directory `dirfd` (AT_FDCWD for a plain
// path). Fails with the error number; a target that does not fit in PATH_MAX bytes with
// ENAMETOOLONG rather than cut short.
std::expected<std::string, int> read_link_at(int dirfd, const char* name);

}  // namespace kelvo::platform
