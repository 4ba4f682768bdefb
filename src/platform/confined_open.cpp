#include "platform/confined_open.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

#include "platform/entry_at.h"
#include "platform/read_link.h"
#include "platform/text.h"

namespace kelvo::platform {
namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int MAX_LINK_HOPS = 40;
// The confined lookup gives up (EAGAIN) when a rename races with a ".." step.
constexpr int MAX_CONFINED_ATTEMPTS = 4;

void push_parts_front(std::deque<std::string>& pending, std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto slash = text.find('/', start);
        if (slash == std::string_view::npos) slash = text.size();
        const std::string_view part = text.substr(start, slash - start);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = slash + 1;
    }
    pending.insert(pending.begin(), parts.begin(), parts.end());
}

// An absolute link target read as a path below the root, when it is the root's canonical
// path or lies under it. Only the text is compared; the rest is still resolved beneath.
std::expected<std::string, int> inside_root(const ConfinedRoot& root, std::string_view target) {
    std::string_view rest = target;
    if (root.path != "/") {
        if (!rest.starts_with(root.path)) return std::unexpected(EXDEV);
        rest.remove_prefix(root.path.size());
        if (!rest.empty() && rest.front() != '/') return std::unexpected(EXDEV);
    }
    while (rest.starts_with('/')) rest.remove_prefix(1);
    return std::string(rest);
}

std::expected<UniqueFd, int> open_confined(const ConfinedRoot& root, const std::string& path,
                                           int flags) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0;; ++attempt) {
        const long fd = retry_eintr(
            [&] { return ::syscall(SYS_openat2, root.dir.get(), path.c_str(), &how, sizeof how); });
        if (fd >= 0) return UniqueFd(static_cast<int>(fd));
        if (errno != EAGAIN || attempt + 1 == MAX_CONFINED_ATTEMPTS) return std::unexpected(errno);
    }
}

// Errors after which the name-by-name walk is worth trying: the call is missing or refused
// (old kernel, seccomp filter), gave up on a race, or met an absolute link that the walk can
// still place inside the root.
bool walk_may_help(int error) noexcept {
    return error == ENOSYS || error == EPERM || error == E2BIG || error == EAGAIN ||
           error == EXDEV || error == ENAMETOOLONG;
}

std::pair<std::string_view, std::string_view> split_last(std::string_view relative) {
    const auto slash = relative.rfind('/');
    if (slash == std::string_view::npos) return {{}, relative};
    return {relative.substr(0, slash), relative.substr(slash + 1)};
}

}  // namespace

std::expected<ConfinedRoot, int> open_confined_root(std::string canonical) {
    auto dir = open_at(AT_FDCWD, canonical, O_PATH | O_DIRECTORY);
    if (!dir) return std::unexpected(dir.error());
    return ConfinedRoot{std::move(canonical), std::move(*dir)};
}

std::expected<UniqueFd, int> walk_beneath(const ConfinedRoot& root, std::string_view relative,
                                          int flags) {
    if (has_nul(relative)) return std::unexpected(EINVAL);
    // One descriptor, the folder reached so far, however deep the path: the folders above it
    // are remembered by identity, and a ".." step opens ".." and checks it is the one left.
    auto here = open_at(root.dir.get(), ".", O_PATH | O_DIRECTORY);
    if (!here) return here;
    std::vector<EntryStatus> way;  // the root, then each folder entered
    {
        auto status = status_of(here->get());
        if (!status) return std::unexpected(status.error());
        way.push_back(*status);
    }
    std::deque<std::string> pending;
    push_parts_front(pending, relative);
    int hops = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == "..") {
            if (way.size() == 1) return std::unexpected(EXDEV);
            way.pop_back();
            // A ".." that is not the folder the walk came from would lead outside.
            auto up = open_folder_above(here->get(), way.back(), O_PATH, EXDEV);
            if (!up) return up;
            here = std::move(up);
            continue;
        }
        const auto st = status_at(here->get(), part);
        if (!st) return std::unexpected(st.error());
        if (st->kind == EntryKind::link) {
            if (++hops > MAX_LINK_HOPS) return std::unexpected(ELOOP);
            auto target = read_link_at(here->get(), part.c_str());
            if (!target) return std::unexpected(target.error());
            if (target->starts_with('/')) {
                auto below = inside_root(root, *target);
                if (!below) return std::unexpected(below.error());
                here = open_at(root.dir.get(), ".", O_PATH | O_DIRECTORY);
                if (!here) return here;
                way.resize(1);
                push_parts_front(pending, *below);
            } else {
                push_parts_front(pending, *target);
            }
            continue;
        }
        if (pending.empty()) return open_at(here->get(), part, flags | O_NOFOLLOW);
        if (st->kind != EntryKind::folder) return std::unexpected(ENOTDIR);
        auto next = open_at(here->get(), part, O_PATH | O_DIRECTORY | O_NOFOLLOW);
        if (!next) return next;
        auto status = status_of(next->get());
        if (!status) return std::unexpected(status.error());
        way.push_back(*status);
        here = std::move(next);
    }
    // The path ended on a folder already entered: the root, or a ".." or a link to a folder.
    return open_at(here->get(), ".", flags);
}

std::expected<UniqueFd, int> open_beneath(const ConfinedRoot& root, std::string_view relative,
                                          int flags) {
    if (has_nul(relative)) return std::unexpected(EINVAL);
    const std::string path = relative.empty() ? std::string(".") : std::string(relative);
    auto fd = open_confined(root, path, flags);
    if (fd || !walk_may_help(fd.error())) return fd;
    return walk_beneath(root, relative, flags);
}

std::expected<ParentAndName, int> open_parent_beneath(const ConfinedRoot& root,
                                                      std::string_view relative) {
    const auto [folder, name] = split_last(relative);
    if (has_nul(name)) return std::unexpected(EINVAL);
    auto dir = open_beneath(root, folder, O_PATH | O_DIRECTORY);
    if (!dir) return std::unexpected(dir.error());
    return ParentAndName{std::move(*dir), std::string(name)};
}

std::expected<ParentAndName, int> make_parent_beneath(const ConfinedRoot& root,
                                                      std::string_view relative) {
    if (has_nul(relative)) return std::unexpected(EINVAL);
    const auto [folder, name] = split_last(relative);
    // Mostly the folders are there already: one lookup instead of one per prefix.
    if (auto whole = open_beneath(root, folder, O_PATH | O_DIRECTORY);
        whole || whole.error() != ENOENT) {
        if (!whole) return std::unexpected(whole.error());
        return ParentAndName{std::move(*whole), std::string(name)};
    }
    auto dir = open_beneath(root, "", O_PATH | O_DIRECTORY);
    if (!dir) return std::unexpected(dir.error());
    std::size_t start = 0;
    while (start < folder.size()) {
        auto slash = folder.find('/', start);
        if (slash == std::string_view::npos) slash = folder.size();
        const std::string part(folder.substr(start, slash - start));
        const std::string_view prefix = folder.substr(0, slash);
        start = slash + 1;
        // Each prefix is looked up from the root again, so a link met on the way is followed
        // only as far as it stays inside.
        auto next = open_beneath(root, prefix, O_PATH | O_DIRECTORY);
        if (!next && next.error() == ENOENT) {
            const auto made = make_folder_at(dir->get(), part);
            if (!made && made.error() != EEXIST) return std::unexpected(made.error());
            next = open_beneath(root, prefix, O_PATH | O_DIRECTORY);
            // Something that is not a folder holds the name: a dangling link, say.
            if (!next && !made) return std::unexpected(EEXIST);
        }
        if (!next) return std::unexpected(next.error());
        dir = std::move(next);
    }
    return ParentAndName{std::move(*dir), std::string(name)};
}

std::expected<ParentAndName, int> follow_links_beneath(const ConfinedRoot& root,
                                                       ParentAndName entry, std::string relative) {
    for (int hops = 0;; ++hops) {
        const auto st = status_at(entry.dir.get(), entry.name);
        if (!st) {
            if (st.error() == ENOENT) return entry;
            return std::unexpected(st.error());
        }
        if (st->kind != EntryKind::link) return entry;
        if (hops == MAX_LINK_HOPS) return std::unexpected(ELOOP);
        auto target = read_link_at(entry.dir.get(), entry.name.c_str());
        if (!target) return std::unexpected(target.error());
        if (target->starts_with('/')) {
            auto below = inside_root(root, *target);
            if (!below) return std::unexpected(below.error());
            relative = std::move(*below);
        } else {
            // The folder part is looked up again from the root, physically, as the link's
            // own folder was; ".." in the target is then checked against the root too.
            const std::string_view folder = split_last(relative).first;
            relative = folder.empty() ? *target : std::string(folder) + "/" + *target;
        }
        const std::string_view name = split_last(relative).second;
        if (name.empty() || name == "." || name == "..") return std::unexpected(EISDIR);
        auto next = open_parent_beneath(root, relative);
        if (!next) return std::unexpected(next.error());
        entry = std::move(*next);
    }
}

}  // namespace kelvo::platform
