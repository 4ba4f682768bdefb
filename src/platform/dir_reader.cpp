/*
 * Lists a directory's entries through raw getdents64 records, skipping "." and "..". Each batch is
 * read into a per-thread scratch buffer, and only the bytes returned are copied into the reader's
 * own buffer. Entries are handed out as views into that buffer. While the reader holds a
 * descriptor, subfolders and metadata are looked up relative to it; once the listing ends with
 * closing or detach, they fall back to joined paths. Detach reads every remaining record into
 * memory first, so the descriptor can be given up while iteration goes on.
 */
#include "platform/dir_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/entry_at.h"
#include "platform/open_path.h"
#include "platform/path.h"
#include "platform/stat.h"
#include "platform/text.h"

namespace kelvo::platform {
namespace {

// The kernel's record layout for getdents64.
struct LinuxDirent64 {
    std::uint64_t d_ino;
    std::int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    // Records lie back to back, each d_reclen bytes long; the name inside is NUL-terminated.
    char d_name[];
};

// DT_UNKNOWN means the file system gave no type, so it stays apart from other; the caller must
// look it up.
EntryType type_from_dtype(unsigned char t) noexcept {
    switch (t) {
        case DT_REG:
            return EntryType::file;
        case DT_DIR:
            return EntryType::directory;
        case DT_LNK:
            return EntryType::symlink;
        case DT_UNKNOWN:
            return EntryType::unknown;
        default:
            return EntryType::other;
    }
}

// A subfolder is opened as it was listed: a folder, never a link put in its place since.
constexpr int SUBFOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK;

// Only the exact names "." and ".." match; "..." or ".x" pass through.
bool is_dot_or_dotdot(const char* n) noexcept {
    return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}

// Each thread reads listings into one large buffer of its own, and a reader keeps only what a
// read gave it: most folders hold a few hundred bytes of names, and a search holds many
// unfinished listings at once.
char* read_buffer() {
    // Allocated on a thread's first listing and freed when that thread exits.
    thread_local const std::unique_ptr<char[]> buffer(new char[DirReader::BUFFER_SIZE]);
    return buffer.get();
}

}  // namespace

DirReader::DirReader(std::string path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}

DirReader::DirReader(DirReader&&) noexcept = default;
DirReader& DirReader::operator=(DirReader&&) noexcept = default;
DirReader::~DirReader() = default;

std::expected<DirReader, int> DirReader::open(std::string path) {
    auto fd = open_path(path, O_RDONLY | O_DIRECTORY | O_NONBLOCK);
    if (!fd) return std::unexpected(fd.error());
    return DirReader(std::move(path), std::move(*fd));
}

// After the descriptor is closed, the subfolder is opened by `path`, with the same flags.
std::expected<DirReader, int> DirReader::open_subfolder(const DirEntry& entry,
                                                        std::string path) const {
    // The name is NUL-terminated inside the listing buffer.
    auto fd = fd_.valid() ? open_at(fd_.get(), entry.name.data(), SUBFOLDER_FLAGS)
                          : open_path(path, SUBFOLDER_FLAGS);
    if (!fd) return std::unexpected(fd.error());
    return DirReader(std::move(path), std::move(*fd));
}

std::expected<DirReader, int> DirReader::open_in(const UniqueFd& folder, std::string_view name,
                                                 std::string path) {
    if (has_nul(name)) return std::unexpected(EINVAL);
    auto fd = open_at(folder.get(), std::string(name), SUBFOLDER_FLAGS);
    if (!fd) return std::unexpected(fd.error());
    return DirReader(std::move(path), std::move(*fd));
}

// The duplicate has its own lifetime and close-on-exec flag; a closed or detached reader gives
// EBADF.
std::expected<UniqueFd, int> DirReader::hold_folder() const {
    if (!fd_.valid()) return std::unexpected(EBADF);
    const int held = ::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0);
    if (held < 0) return std::unexpected(errno);
    return UniqueFd(held);
}

DirReader DirReader::adopt(UniqueFd fd, std::string path) {
    return DirReader(std::move(path), std::move(fd));
}

// Returns false at the end of the listing. Views from earlier entries are invalid once this
// overwrites the buffer.
std::expected<bool, int> DirReader::fill() {
    char* const read = read_buffer();
    const long n =
        retry_eintr([&] { return ::syscall(SYS_getdents64, fd_.get(), read, BUFFER_SIZE); });
    if (n < 0) return std::unexpected(errno);
    const auto size = static_cast<std::size_t>(n);
    // The buffer only grows: after a 300-byte batch, a 120-byte one reuses it with end_ set to
    // 120.
    if (size > capacity_) {
        buffer_.reset(new char[size]);
        capacity_ = size;
    }
    if (size > 0) std::memcpy(buffer_.get(), read, size);
    pos_ = 0;
    end_ = size;
    return n > 0;
}

std::expected<std::optional<DirEntry>, int> DirReader::next(AtEnd at_end) {
    for (;;) {
        while (pos_ < end_) {
            auto* d = reinterpret_cast<LinuxDirent64*>(buffer_.get() + pos_);
            pos_ += d->d_reclen;
            if (is_dot_or_dotdot(d->d_name)) continue;
            return DirEntry{std::string_view(d->d_name), type_from_dtype(d->d_type)};
        }
        // Once the end was reached, or the descriptor was dropped, no further read is tried.
        if (at_end_ || !fd_.valid()) {
            at_end_ = true;
            return std::nullopt;
        }
        auto more = fill();
        if (!more) return std::unexpected(more.error());
        if (!*more) {
            at_end_ = true;
            // With AtEnd::close the descriptor is released at once; later lookups then go by path.
            if (at_end == AtEnd::close) fd_.reset();
            return std::nullopt;
        }
    }
}

std::expected<Metadata, int> DirReader::metadata(const DirEntry& entry) const {
    // The name is NUL-terminated inside the listing buffer.
    if (fd_.valid()) return metadata_at(fd_.get(), entry.name.data(), FollowLinks::no);
    return path_metadata(join_path(path_, entry.name), FollowLinks::no);
}

// A failed read still keeps the records gathered before it, and next() returns them before
// reporting the end.
std::expected<void, int> DirReader::detach() {
    if (!fd_.valid()) return {};
    // Keep the unread part of the buffer, then append every further batch behind it.
    if (end_ > pos_) std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    for (;;) {
        // Keeps at least BUFFER_SIZE bytes free for each read: capacity 100 with end_ 90 grows to
        // max(200, 90 + BUFFER_SIZE).
        if (capacity_ - end_ < BUFFER_SIZE) {
            const std::size_t grown = std::max(capacity_ * 2, end_ + BUFFER_SIZE);
            std::unique_ptr<char[]> bigger(new char[grown]);
            std::memcpy(bigger.get(), buffer_.get(), end_);
            buffer_ = std::move(bigger);
            capacity_ = grown;
        }
        const long n = retry_eintr([&] {
            return ::syscall(SYS_getdents64, fd_.get(), buffer_.get() + end_, capacity_ - end_);
        });
        if (n < 0) {
            const int err = errno;
            fd_.reset();
            at_end_ = true;
            return std::unexpected(err);
        }
        if (n == 0) break;
        end_ += static_cast<std::size_t>(n);
    }
    fd_.reset();
    at_end_ = true;
    return {};
}

}  // namespace kelvo::platform
