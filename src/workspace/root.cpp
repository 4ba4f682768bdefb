#include "workspace/root.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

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

    const std::string owned(text);
    const std::unique_ptr<char, decltype(&std::free)> canonical(::realpath(owned.c_str(), nullptr),
                                                                &std::free);
    if (!canonical) return std::unexpected(access_error(errno));

    // Whatever keeps the folder from being opened as one (not a folder, gone since, ...)
    // means there is no folder to work in.
    platform::UniqueFd dir(platform::retry_eintr(
        [&] { return ::open(canonical.get(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    if (!dir) return std::unexpected("Workspace root must be an existing folder");
    return WorkspaceRoot{std::string(canonical.get()), std::move(dir)};
}

}  // namespace kelvo::workspace
