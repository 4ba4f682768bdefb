#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

// Opening paths below a root folder so that no link, ".." or rename race can lead outside
// it. Every function answers an error number; EXDEV means the path would leave the
// root. `relative` is "/"-separated; empty names the root itself.
namespace kelvo::platform {

// A checked root folder: its canonical path and a descriptor of that folder. Everything is
// looked up relative to the descriptor, so renaming or swapping the path after the check
// cannot move a lookup outside the folder that was checked.
struct ConfinedRoot {
    std::string path;  // canonical: absolute, every link resolved
    UniqueFd dir;
};

// Opens the folder at the canonical path `canonical` as a root; or the error number.
std::expected<ConfinedRoot, int> open_confined_root(std::string canonical);

// Opens `relative` with `flags` (O_CLOEXEC is added), following links as long as every
// step stays below the root: through the kernel's confined lookup, else (where that call is
// refused, for absolute links that point back into the root, and for a path longer than the
// kernel takes in one call) by `walk_beneath`. A NUL
// byte fails with EINVAL before any system call.
std::expected<UniqueFd, int> open_beneath(const ConfinedRoot& root, std::string_view relative,
                                          int flags);

// The same lookup done one name at a time without the kernel's help: every link is read and
// its target resolved here, ".." may not climb above the root, and an absolute target must
// lie inside the root's canonical path. The last name is opened with O_NOFOLLOW, so a link
// swapped in after it was checked is not followed. It holds one descriptor at any depth.
std::expected<UniqueFd, int> walk_beneath(const ConfinedRoot& root, std::string_view relative,
                                          int flags);

// The folder holding an entry and the entry's own name, for the *at calls that must act on
// the entry itself (never on what a link there points to).
struct ParentAndName {
    UniqueFd dir;      // O_PATH descriptor of the folder
    std::string name;  // one plain name
};

// The folder of `relative` (opened as `open_beneath` would) and its last name. `relative`
// names an entry below the root, not the root itself.
std::expected<ParentAndName, int> open_parent_beneath(const ConfinedRoot& root,
                                                      std::string_view relative);

// Like `open_parent_beneath`, but creates each missing folder on the way (as mkdir -p
// would). A name in the way that is not a folder fails (ENOTDIR, or EEXIST for a dangling
// link).
std::expected<ParentAndName, int> make_parent_beneath(const ConfinedRoot& root,
                                                      std::string_view relative);

// Follows links at `entry` (found at `relative`) to the entry they finally name, which need
// not exist yet; a target that names a folder by "." or ".." fails with EISDIR.
std::expected<ParentAndName, int> follow_links_beneath(const ConfinedRoot& root,
                                                       ParentAndName entry, std::string relative);

}  // namespace kelvo::platform
