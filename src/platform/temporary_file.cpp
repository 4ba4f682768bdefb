#include "platform/temporary_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "platform/dir_reader.h"
#include "platform/entry_at.h"

namespace kelvo::platform {
namespace {

constexpr std::string_view PREFIX = ".kelvo-";
constexpr std::string_view SUFFIX = ".tmp";
constexpr std::size_t HEX_DIGITS = 16;
constexpr int MAX_NAME_ATTEMPTS = 16;

std::string temporary_name() {
    std::uint64_t noise = 0;
    if (::getrandom(&noise, sizeof noise, GRND_NONBLOCK) != sizeof noise) {
        // Without entropy, pid and a counter still keep two writers apart; O_EXCL does the rest.
        static std::atomic<std::uint64_t> counter = 0;
        noise = (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++counter;
    }
    return fmt::format("{}{:0{}x}{}", PREFIX, noise, HEX_DIGITS, SUFFIX);
}

// The file that `fd` is open on, by a path that any call can take: how a file without a name
// is given one without the privilege that linkat(AT_EMPTY_PATH) asks for.
std::string self_path(int fd) {
    return fmt::format("/proc/self/fd/{}", fd);
}

// Whether the file without a name can be given one later: only through /proc, which a
// chroot or a container may lack.
bool can_link_in(int fd) {
    const auto own = status_of(fd);
    struct stat st;
    if (!own || ::stat(self_path(fd).c_str(), &st) != 0) return false;
    return own->device == static_cast<std::uint64_t>(st.st_dev) &&
           own->inode == static_cast<std::uint64_t>(st.st_ino);
}

// A second descriptor of the same open file, holding the lock that tells a writer clearing
// stale files that this one is alive; an invalid one where the file system has no locks
// (which keeps such a writer from taking any file for stale, too). EWOULDBLOCK: another
// holds the lock.
std::expected<UniqueFd, int> lock_against_clearing(int fd) {
    UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!copy) return std::unexpected(errno);
    if (retry_eintr([&] { return ::flock(copy.get(), LOCK_EX | LOCK_NB); }) == 0) return copy;
    if (errno == ENOLCK || errno == EOPNOTSUPP) return UniqueFd();
    return std::unexpected(errno);
}

// Errors of an O_TMPFILE open that mean the file system (or the kernel) has no files without
// names, so a named one must do.
bool unnamed_unsupported(int error) noexcept {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// A file without a name, or nothing where one cannot be had.
std::expected<std::optional<UniqueFd>, int> open_unnamed(int dirfd) {
    UniqueFd fd(
        retry_eintr([&] { return ::openat(dirfd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); }));
    if (!fd) {
        if (unnamed_unsupported(errno)) return std::nullopt;
        return std::unexpected(errno);
    }
    if (!can_link_in(fd.get())) return std::nullopt;
    return std::optional<UniqueFd>(std::move(fd));
}

void remove_if_stale(int dirfd, const std::string& name) {
    // Looked at before it is opened: something else under such a name is left alone.
    const auto seen = status_at(dirfd, name);
    if (!seen || seen->kind != EntryKind::regular_file) return;
    const auto file = open_at(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (!file) return;
    const auto opened = status_of(file->get());
    if (!opened || !opened->same_entry(*seen)) return;
    // A writer that is alive holds the lock; one that was killed holds nothing.
    if (retry_eintr([&] { return ::flock(file->get(), LOCK_EX | LOCK_NB); }) != 0) return;
    const auto still = status_at(dirfd, name);
    if (still && still->same_entry(*opened)) (void)::unlinkat(dirfd, name.c_str(), 0);
}

}  // namespace

bool is_write_temporary_name(std::string_view name) noexcept {
    if (name.size() != PREFIX.size() + HEX_DIGITS + SUFFIX.size()) return false;
    if (!name.starts_with(PREFIX) || !name.ends_with(SUFFIX)) return false;
    return std::ranges::all_of(name.substr(PREFIX.size(), HEX_DIGITS), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

TemporaryFile::TemporaryFile(int dirfd, UniqueFd file, UniqueFd lock, std::string name)
    : dirfd_(dirfd), file_(std::move(file)), lock_(std::move(lock)), name_(std::move(name)) {}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : dirfd_(other.dirfd_),
      file_(std::move(other.file_)),
      lock_(std::move(other.lock_)),
      name_(std::exchange(other.name_, std::string())) {}

TemporaryFile::~TemporaryFile() {
    remove_name();
}

std::expected<TemporaryFile, int> TemporaryFile::create(int dirfd, TemporaryNaming naming) {
    if (naming == TemporaryNaming::unnamed_where_possible) {
        auto unnamed = open_unnamed(dirfd);
        if (!unnamed) return std::unexpected(unnamed.error());
        if (*unnamed) {
            // Nobody else can reach it before it has a name, so nobody holds the lock yet.
            auto lock = lock_against_clearing((*unnamed)->get());
            if (!lock) return std::unexpected(lock.error());
            return TemporaryFile(dirfd, std::move(**unnamed), std::move(*lock), std::string());
        }
    }
    for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt) {
        std::string name = temporary_name();
        UniqueFd fd(retry_eintr([&] {
            return ::openat(dirfd, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        }));
        if (!fd) {
            if (errno == EEXIST) continue;
            return std::unexpected(errno);
        }
        auto lock = lock_against_clearing(fd.get());
        // Locked first by a writer clearing stale files, which is removing it: another name.
        if (!lock && lock.error() == EWOULDBLOCK) continue;
        if (!lock) return std::unexpected(lock.error());
        // Between the create and the lock, such a writer may have taken it for stale.
        const auto own = status_of(fd.get());
        if (!own) return std::unexpected(own.error());
        const auto named = status_at(dirfd, name);
        if (!named || !named->same_entry(*own)) continue;
        return TemporaryFile(dirfd, std::move(fd), std::move(*lock), std::move(name));
    }
    return std::unexpected(EEXIST);
}

std::expected<void, int> TemporaryFile::link_in() {
    const std::string self = self_path(file_.get());
    for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt) {
        std::string name = temporary_name();
        if (::linkat(AT_FDCWD, self.c_str(), dirfd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            name_ = std::move(name);
            return {};
        }
        if (errno != EEXIST) return std::unexpected(errno);
    }
    return std::unexpected(EEXIST);
}

std::expected<void, int> TemporaryFile::replace(const std::string& target) {
    std::expected<void, int> done;
    if (name_.empty()) done = link_in();
    // close() reports late write errors on some network file systems.
    if (done && ::close(file_.release()) != 0 && errno != EINTR) done = std::unexpected(errno);
    if (done && ::renameat(dirfd_, name_.c_str(), dirfd_, target.c_str()) != 0)
        done = std::unexpected(errno);
    if (done) name_.clear();
    remove_name();
    return done;
}

void TemporaryFile::remove_name() noexcept {
    if (name_.empty()) return;
    (void)::unlinkat(dirfd_, name_.c_str(), 0);
    name_.clear();
}

void remove_stale_temporaries(int dirfd) {
    auto listing = open_at(dirfd, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK);
    if (!listing) return;
    auto reader = DirReader::adopt(std::move(*listing), std::string());
    for (;;) {
        const auto next = reader.next();
        if (!next || !*next) return;
        const DirEntry& entry = **next;
        if (!is_write_temporary_name(entry.name)) continue;
        if (entry.type != EntryType::file && entry.type != EntryType::unknown) continue;
        remove_if_stale(dirfd, std::string(entry.name));
    }
}

}  // namespace kelvo::platform
