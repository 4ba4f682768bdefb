#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvo::tools {

struct PageFile {
    std::string url_path;  // "/" + the path below the build folder, with "/" separators
    std::string bytes;
};

// The C++ source that defines kelvo::EMBEDDED_ASSETS over `files`, each compressed with
// Brotli. `files` must be sorted by url_path; the table's lookup relies on that order.
std::string generate_embedded_source(const std::vector<PageFile>& files);

}  // namespace kelvo::tools
