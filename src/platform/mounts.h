#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvo::platform {

// Mount points of the real (not virtual) file systems in a mountinfo text, octal escapes
// decoded, each once: "/" first when present, the others in ascending byte order.
std::vector<std::string> real_mount_points(std::string_view mountinfo);

// Every mount point in a mountinfo text, virtual file systems included, decoded and each once,
// in the same order.
std::vector<std::string> all_mount_points(std::string_view mountinfo);

// The real ones from /proc/self/mountinfo, keeping only folders whose metadata can be read.
std::vector<std::string> list_mount_roots();

}  // namespace kelvo::platform
