/*
 * Splits a relative path on "/" alone into a checked WorkspacePath, dropping empty and "." parts
 * and refusing "..".
 */
#include "workspace/workspace_path.h"

namespace kelvo::workspace {

std::expected<WorkspacePath, std::string> resolve_workspace_path(std::string_view relative_path) {
    std::string clean;
    std::size_t start = 0;
    // Running while start equals the size handles the last part too; for "a//b/" the parts are
    // "a", "", "b", "" and the result is "a/b".
    while (start <= relative_path.size()) {
        auto slash = relative_path.find('/', start);
        if (slash == std::string_view::npos) slash = relative_path.size();
        const std::string_view part = relative_path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::unexpected("Path cannot escape workspace root");
        if (!clean.empty()) clean.push_back('/');
        clean.append(part);
    }
    return WorkspacePath(std::move(clean));
}

}  // namespace kelvo::workspace
