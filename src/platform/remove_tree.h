#pragma once

#include <expected>
#include <string>

namespace kelvo::platform {

// Removes the entry `name` of the open folder `dirfd`; a folder goes with everything in it.
// Nothing is ever followed: links inside are removed as links, every folder is entered by
// descriptor with O_NOFOLLOW (so a folder swapped for a link meanwhile is not entered), and
// a folder on another mounted file system is not emptied (removing it then fails with
// EBUSY). Any depth is removed without recursion and with a few descriptors only. Fails with
// the first error number; what was removed before it stays removed.
std::expected<void, int> remove_tree_at(int dirfd, const std::string& name);

}  // namespace kelvo::platform
