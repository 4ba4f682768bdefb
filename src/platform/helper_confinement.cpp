#include "platform/helper_confinement.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sanitized.h"
#include "platform/unique_fd.h"

namespace kelvo::platform {
namespace {

// Every file system right the kernel's first Landlock version knows; a ruleset handles them all,
// so whatever no rule grants is refused.
constexpr std::uint64_t FILE_SYSTEM_RIGHTS =
    LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
    LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
    LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
    LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
    LANDLOCK_ACCESS_FS_MAKE_SYM;
// Linking or renaming across folders, known from the second version on.
constexpr int REFER_VERSION = 2;

constexpr std::uint64_t READ_FILE_RIGHTS = LANDLOCK_ACCESS_FS_READ_FILE;
constexpr std::uint64_t READ_FOLDER_RIGHTS = READ_FILE_RIGHTS | LANDLOCK_ACCESS_FS_READ_DIR;

int landlock_version() {
    const long version =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return version < 0 ? 0 : static_cast<int>(version);
}

// Grants reading beneath `path` (or of the file itself); a path the system lacks is no rule.
std::expected<void, int> allow_reading(int ruleset, const std::string& path) {
    const UniqueFd place(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!place) return errno == ENOENT ? std::expected<void, int>{} : std::unexpected(errno);
    struct stat status{};
    if (::fstat(place.get(), &status) != 0) return std::unexpected(errno);
    landlock_path_beneath_attr rule{
        .allowed_access = S_ISDIR(status.st_mode) ? READ_FOLDER_RIGHTS : READ_FILE_RIGHTS,
        .parent_fd = place.get()};
    if (::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0)
        return std::unexpected(errno);
    return {};
}

std::expected<void, int> restrict_files(std::span<const std::string> readable) {
    const int version = landlock_version();
    if (version < 1) return std::unexpected(EOPNOTSUPP);
    landlock_ruleset_attr attributes{};
    attributes.handled_access_fs =
        FILE_SYSTEM_RIGHTS | (version >= REFER_VERSION ? LANDLOCK_ACCESS_FS_REFER : 0);
    const UniqueFd ruleset(static_cast<int>(
        ::syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0)));
    if (!ruleset) return std::unexpected(errno);
    for (const std::string& path : readable) {
        if (auto allowed = allow_reading(ruleset.get(), path); !allowed) return allowed;
    }
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return std::unexpected(errno);
    if (::syscall(SYS_landlock_restrict_self, ruleset.get(), 0) != 0)
        return std::unexpected(errno);
    return {};
}

using FilterPtr = std::unique_ptr<void, decltype(&seccomp_release)>;

// No socket of any family: not to an address, not to a local service's path or abstract name.
// A connected pair (socketpair) stays, which event loops use to wake themselves. The kernel's
// asynchronous ring would make sockets past this filter, and a handle opens a file by number
// past the file rules. A call of another instruction set than this program's ends it.
std::expected<void, int> refuse_sockets() {
    const FilterPtr filter(seccomp_init(SCMP_ACT_ALLOW), seccomp_release);
    if (!filter) return std::unexpected(ENOMEM);
    const auto failed = [](int rc) -> std::expected<void, int> {
        if (rc < 0) return std::unexpected(-rc);
        return {};
    };
    const std::array<std::pair<int, std::uint32_t>, 3> refusals{{
        {SCMP_SYS(socket), SCMP_ACT_ERRNO(EACCES)},
        {SCMP_SYS(io_uring_setup), SCMP_ACT_ERRNO(ENOSYS)},
        {SCMP_SYS(open_by_handle_at), SCMP_ACT_ERRNO(EPERM)},
    }};
    if (auto set = failed(seccomp_attr_set(filter.get(), SCMP_FLTATR_ACT_BADARCH,
                                           SCMP_ACT_KILL_PROCESS));
        !set)
        return set;
    for (const auto& [call, action] : refusals) {
        if (auto added = failed(seccomp_rule_add(filter.get(), action, call, 0)); !added)
            return added;
    }
    return failed(seccomp_load(filter.get()));
}

}  // namespace

std::expected<void, int> confine_this_helper(std::span<const std::string> readable) {
    if (auto files = restrict_files(readable); !files) return files;
    return refuse_sockets();
}

std::span<const std::string> system_files() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> list{"/usr", "/lib", "/lib64", "/etc/ld.so.cache", "/etc/fonts"};
        // Under the sanitizers, their leak check reads the process's own maps and threads at
        // exit, and its own executable to name where a leak began.
        if (SANITIZED) list.insert(list.end(), {"/proc", "/proc/self/exe"});
        return list;
    }();
    return files;
}

}  // namespace kelvo::platform
