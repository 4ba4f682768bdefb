#include "workspace/workspace_path.h"

#include <algorithm>

#include "platform/text.h"

namespace kelvo::workspace {
namespace {

constexpr bool is_ascii_letter(char c) noexcept {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A letter and a colon at the start: a drive, whether or not a separator follows.
constexpr bool starts_with_drive(std::string_view text) noexcept {
    return text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':';
}

}  // namespace

std::expected<WorkspacePath, std::string> resolve_workspace_path(std::string_view relative_path) {
    std::string text(platform::trim_white_space(relative_path));
    std::ranges::replace(text, '\\', '/');
    const auto first = text.find_first_not_of('/');
    if (first == std::string::npos) return WorkspacePath(std::string());
    text = text.substr(first, text.find_last_not_of('/') + 1 - first);

    if (starts_with_drive(text) && text.size() > 2 && text[2] == '/')
        return std::unexpected("Path must be relative to workspace");
    if (starts_with_drive(text)) return std::unexpected("Path cannot escape workspace root");

    std::string clean;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto slash = std::min(text.find('/', start), text.size());
        const std::string_view part = std::string_view(text).substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::unexpected("Path cannot escape workspace root");
        if (!clean.empty()) clean.push_back('/');
        clean.append(part);
    }
    return WorkspacePath(std::move(clean));
}

}  // namespace kelvo::workspace
