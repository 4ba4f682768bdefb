#pragma once

#include <string_view>

namespace kelvo {

// The media type of a file by its extension (case-insensitive), for the page's own files and
// for local files that the page previews; "application/octet-stream" when unknown.
std::string_view content_type_for_path(std::string_view path) noexcept;

}  // namespace kelvo
