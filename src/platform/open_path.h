#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace kelvo::platform {

// Opens `path` with `flags` (O_CLOEXEC is added) as ::open would, also when the path is
// longer than the system's limit on a path given to one call: such a path is opened piece by
// piece, each piece relative to the folder the one before it opened, so what lies deeper than
// that limit can still be read. Links on the way are followed as ::open follows them; `flags`
// applies to the last name only. A path holding a NUL byte fails with EINVAL before any call.
std::expected<UniqueFd, int> open_path(std::string_view path, int flags);

// Splits `path` into its folder (opened with O_PATH, so it may be far longer than the limit)
// and its last name, for the *at calls; for a path short enough, the folder is AT_FDCWD and
// the name the whole path. The name points into `path`, which must outlive it. A path that
// ends in "/" names its folder as ".".
struct PathAt {
    UniqueFd folder;  // invalid when the call may take the path itself
    std::string_view name;
    int dirfd() const noexcept;
};
std::expected<PathAt, int> path_at(const std::string& path);

// `path` resolved against the current folder when relative, every link followed; or the
// error number.
std::expected<std::string, int> canonical_path(const std::string& path);

}  // namespace kelvo::platform
