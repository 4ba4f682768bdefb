#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <string>

#include "platform/unique_fd.h"

// Acting on one entry of an open folder, named by its plain name, or on an open descriptor.
// Nothing here follows a link at the entry itself unless it says so. Every failure is the
// error number.
namespace kelvo::platform {

enum class EntryKind { folder, regular_file, link, other };

// What an entry is, and which one: the device and inode name it across paths and links.
struct EntryStatus {
    EntryKind kind;
    std::uint64_t device;
    std::uint64_t inode;
    std::uint64_t size;

    bool same_entry(const EntryStatus& other) const noexcept {
        return device == other.device && inode == other.inode;
    }
};

// The status of what `fd` is open on.
std::expected<EntryStatus, int> status_of(int fd);

// The status of the entry `name` of `dirfd` itself (a link is a link).
std::expected<EntryStatus, int> status_at(int dirfd, const std::string& name);

// Opens `name` in `dirfd` with `flags` (O_CLOEXEC is added), as openat would.
std::expected<UniqueFd, int> open_at(int dirfd, const char* name, int flags);
std::expected<UniqueFd, int> open_at(int dirfd, const std::string& name, int flags);

// Opens the folder above `dir` (its "..") with `flags`, as a walk that let go of that folder
// on its way down climbs back to it: the folder reached must be `above`, the one the walk
// came from, by device and inode. One reached otherwise means `dir` was moved meanwhile, and
// the call fails with `moved_error` rather than lead the walk into some other folder.
std::expected<UniqueFd, int> open_folder_above(int dir, const EntryStatus& above, int flags,
                                               int moved_error);

// Creates the folder `name` in `dirfd`.
std::expected<void, int> make_folder_at(int dirfd, const std::string& name);

// Creates the empty file `name` in `dirfd`; an entry already there, a link included, is never
// truncated or written through (EEXIST).
std::expected<void, int> create_new_file_at(int dirfd, const std::string& name);

// Removes the entry `name` of `dirfd`, which is not a folder (a link goes, never its target).
std::expected<void, int> remove_entry_at(int dirfd, const std::string& name);

}  // namespace kelvo::platform
