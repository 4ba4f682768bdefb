#include "workspace/root.h"

#include <cerrno>

#include "platform/open_path.h"
#include "platform/os_error.h"
#include "platform/text.h"

namespace kelvo::workspace {
namespace {

std::string access_error(int code) {
    return "Failed to access workspace root: " + platform::describe_os_error(code);
}

}  // namespace

std::expected<WorkspaceRoot, std::string> validate_workspace_root(std::string_view root) {
    const std::string_view text = platform::trim_and_unquote(root);
    if (text.empty()) return std::unexpected("Workspace root is required");
    if (platform::has_nul(text)) return std::unexpected(access_error(EINVAL));

    auto canonical = platform::canonical_path(std::string(text));
    if (!canonical) return std::unexpected(access_error(canonical.error()));
    // Whatever keeps the folder from being opened as one (not a folder, gone since, ...)
    // means there is no folder to work in.
    auto opened = platform::open_confined_root(std::move(*canonical));
    if (!opened) return std::unexpected("Workspace root must be an existing folder");
    return std::move(*opened);
}

}  // namespace kelvo::workspace
