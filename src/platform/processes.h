#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvo::platform {

// The running processes whose parent is `parent` and whose name, as the system keeps it (the
// program's file name cut to 15 bytes), is `name`, the oldest first.
std::vector<pid_t> child_processes_named(pid_t parent, std::string_view name);

// The memory the process `pid` holds in RAM (its resident set) in bytes, read from outside it, so
// a process busy in one task cannot keep it from being seen; nothing once it has gone.
std::optional<std::uint64_t> resident_memory_of(pid_t pid);

}  // namespace kelvo::platform
