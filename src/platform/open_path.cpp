#include "platform/open_path.h"

#include <fcntl.h>
#include <linux/limits.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/entry_at.h"
#include "platform/text.h"

namespace kelvo::platform {
namespace {

// Each piece stays well under PATH_MAX; a single name is at most NAME_MAX (255) bytes, so a
// cut at a "/" always exists within it.
constexpr std::size_t PIECE_LENGTH = 3800;

}  // namespace

int PathAt::dirfd() const noexcept {
    return folder.valid() ? folder.get() : AT_FDCWD;
}

std::expected<UniqueFd, int> open_path(std::string_view path, int flags) {
    if (has_nul(path)) return std::unexpected(EINVAL);
    UniqueFd folder;
    std::size_t start = 0;
    while (path.size() - start >= PATH_MAX) {
        const std::size_t cut = path.rfind('/', start + PIECE_LENGTH);
        if (cut == std::string_view::npos || cut <= start) return std::unexpected(ENAMETOOLONG);
        auto next = open_at(folder.valid() ? folder.get() : AT_FDCWD,
                            std::string(path.substr(start, cut - start)), O_PATH | O_DIRECTORY);
        if (!next) return next;
        folder = std::move(*next);
        // Any run of "/" after the cut: the next piece must stay relative.
        start = cut;
        while (start < path.size() && path[start] == '/') ++start;
    }
    // The rest is shorter than the limit: it gets its terminating NUL on the stack.
    const std::string_view rest = start == path.size() && start != 0 ? "." : path.substr(start);
    char name[PATH_MAX];
    if (!rest.empty()) std::memcpy(name, rest.data(), rest.size());
    name[rest.size()] = '\0';
    return open_at(folder.valid() ? folder.get() : AT_FDCWD, name, flags);
}

std::expected<PathAt, int> path_at(const std::string& path) {
    if (has_nul(path)) return std::unexpected(EINVAL);
    if (path.size() < PATH_MAX) return PathAt{UniqueFd(), path};
    if (path.back() == '/') {
        auto folder = open_path(path, O_PATH | O_DIRECTORY);
        if (!folder) return std::unexpected(folder.error());
        return PathAt{std::move(*folder), "."};
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::unexpected(ENAMETOOLONG);
    auto folder = open_path(slash == 0 ? std::string_view("/") : std::string_view(path).substr(0, slash),
                            O_PATH | O_DIRECTORY);
    if (!folder) return std::unexpected(folder.error());
    return PathAt{std::move(*folder), std::string_view(path).substr(slash + 1)};
}

std::expected<std::string, int> canonical_path(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> canonical(::realpath(path.c_str(), nullptr),
                                                                &std::free);
    if (!canonical) return std::unexpected(errno);
    return std::string(canonical.get());
}

}  // namespace kelvo::platform
