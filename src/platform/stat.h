#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/metadata.h"

namespace kelvo::platform {

enum class FollowLinks : bool { no, yes };

// Metadata of `name` relative to the open directory `dirfd` (AT_FDCWD for a plain path), in
// the attribute form: a symbolic link and the root of another mounted file system come out as
// name-surrogate reparse points. Fails with the error number.
std::expected<Metadata, int> metadata_at(int dirfd, const char* name, FollowLinks follow) noexcept;

// Metadata of a path; a path holding a NUL byte fails with EINVAL before any system call.
std::expected<Metadata, int> path_metadata(std::string_view path, FollowLinks follow);

}  // namespace kelvo::platform
