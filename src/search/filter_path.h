#pragma once

#include <string>
#include <string_view>

namespace kelvo::search {

// normalize_filter_path of `text`, with invalid UTF-8 first replaced by U+FFFD, written into
// `out` so that a per-entry caller can reuse one buffer.
void normalize_filter_path_into(std::string_view text, std::string& out);

// Relations between normalized paths. `path` is at or below `folder` when it equals it or
// continues it past a "/". The root "/" ends in the separator itself, so every absolute path
// lies below it; an empty folder lies above everything.
constexpr bool is_below(std::string_view path, std::string_view folder) noexcept {
    if (folder.empty()) return !path.empty();
    if (path.size() <= folder.size() || !path.starts_with(folder)) return false;
    return folder.back() == '/' || path[folder.size()] == '/';
}

constexpr bool is_at_or_below(std::string_view path, std::string_view folder) noexcept {
    return path == folder || is_below(path, folder);
}

}  // namespace kelvo::search
