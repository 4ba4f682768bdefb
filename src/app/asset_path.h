#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kelvo {

// The local file that a URL of the local-file protocol names. The page writes
// "asset://localhost/" + encodeURIComponent(absolute path), so the URL path is "/" and the
// encoded path; a path written without encoding is taken as absolute too. Fails for a text
// that cannot name a file (bad escape, NUL byte).
std::expected<std::string, std::string> asset_path_from_url_path(std::string_view url_path);

}  // namespace kelvo
