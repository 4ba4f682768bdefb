#include "platform/stat.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/open_path.h"
#include "platform/text.h"

namespace kelvo::platform {
namespace {

constexpr unsigned WANTED = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME;

// A mount root is marked only when links are not followed: following a path resolves it the
// way the entry it names resolves, and a search root may well be a mount point itself.
Metadata from_statx(const struct statx& st, FollowLinks follow) noexcept {
    Metadata m;
    const mode_t type = st.stx_mode & S_IFMT;
    if (type == S_IFDIR) m.attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (type == S_IFLNK) {
        m.attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        m.reparse_tag = IO_REPARSE_TAG_SYMLINK;
    } else if (type == S_IFDIR && follow == FollowLinks::no &&
               (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
               (st.stx_attributes & STATX_ATTR_MOUNT_ROOT)) {
        m.attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        m.reparse_tag = IO_REPARSE_TAG_MOUNT_POINT;
    }
    if ((st.stx_mode & 0222) == 0 || ((st.stx_attributes_mask & STATX_ATTR_IMMUTABLE) &&
                                      (st.stx_attributes & STATX_ATTR_IMMUTABLE)))
        m.attributes |= FILE_ATTRIBUTE_READONLY;
    if (type == S_IFREG) m.size = st.stx_size;
    m.last_write_time = ticks_from_unix(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
    const bool has_birth =
        (st.stx_mask & STATX_BTIME) && (st.stx_btime.tv_sec != 0 || st.stx_btime.tv_nsec != 0);
    m.creation_time =
        has_birth ? ticks_from_unix(st.stx_btime.tv_sec, st.stx_btime.tv_nsec) : m.last_write_time;
    return m;
}

// The hidden attribute comes from the entry's own name: the last component of `name`.
bool name_is_hidden(std::string_view name) noexcept {
    // Mostly a listing's own name, without a separator.
    if (!name.empty() && std::memchr(name.data(), '/', name.size()) == nullptr) {
        return name.front() == '.' && name != "." && name != "..";
    }
    while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
    const auto slash = name.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return !last.empty() && last.front() == '.' && last != "." && last != "..";
}

}  // namespace

std::expected<Metadata, int> metadata_at(int dirfd, const char* name, FollowLinks follow) noexcept {
    struct statx st;
    const int flags = AT_NO_AUTOMOUNT | (follow == FollowLinks::yes ? 0 : AT_SYMLINK_NOFOLLOW);
    int rc;
    do rc = ::statx(dirfd, name, flags, WANTED, &st);
    while (rc == -1 && errno == EINTR);
    if (rc != 0) return std::unexpected(errno);
    Metadata m = from_statx(st, follow);
    if (name_is_hidden(name)) m.attributes |= FILE_ATTRIBUTE_HIDDEN;
    return m;
}

std::expected<Metadata, int> path_metadata(std::string_view path, FollowLinks follow) {
    if (has_nul(path)) return std::unexpected(EINVAL);
    if (path.empty()) return std::unexpected(ENOENT);
    const std::string owned(path);
    const auto at = path_at(owned);
    if (!at) return std::unexpected(at.error());
    auto metadata = metadata_at(at->dirfd(), at->name.data(), follow);
    // The hidden mark comes from the entry's own name, which "." does not carry.
    if (metadata && at->name == "." && name_is_hidden(owned))
        metadata->attributes |= FILE_ATTRIBUTE_HIDDEN;
    return metadata;
}

}  // namespace kelvo::platform
