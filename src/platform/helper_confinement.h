#pragma once

#include <expected>
#include <span>
#include <string>

namespace kelvo::platform {

// Shuts a helper program (helper_process.h) in with the file it was given, for the rest of its
// life: from here on it can make no socket (a connected pair of its own excepted), so it reaches
// no address and no local service, and it can open nothing for writing and nothing for reading
// but what lies beneath `readable` (the system's installed code and fonts, which its libraries
// load as they go). The descriptors it holds already, its input among them, stay usable.
//
// Both parts are the kernel's (a seccomp filter and a Landlock ruleset) and cannot be undone.
// Where the kernel offers either not at all, this fails with the error number, and the helper
// must not go on: a helper that cannot be shut in reads nothing.
std::expected<void, int> confine_this_helper(std::span<const std::string> readable);

// What every helper may read once confined: the system's programs, libraries and shared data
// (fonts, the media framework's plugins), the loader's cache and the font configuration.
std::span<const std::string> system_files();

}  // namespace kelvo::platform
