#pragma once

#include <expected>
#include <string>
#include <vector>

namespace kelvo::platform {

// A program and its arguments; the first element is the program's name, looked up in PATH.
using CommandLine = std::vector<std::string>;

// Starts the first of `alternatives` that can be started, as an argument vector (never through
// a shell), and returns without waiting for it. A thread of its own reaps the child; when the
// child exits unsuccessfully, the next alternative is started in its place, and so on. Fails
// with the reason when no alternative could be started ("program not found" when none exists).
std::expected<void, std::string> launch_detached(std::vector<CommandLine> alternatives);

}  // namespace kelvo::platform
