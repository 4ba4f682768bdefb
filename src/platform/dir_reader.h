#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/metadata.h"
#include "platform/unique_fd.h"

namespace kelvo::platform {

// The entry type that the listing itself reports, before any metadata call.
enum class EntryType : std::uint8_t { unknown, file, directory, symlink, other };

// One entry of a listing. Its name stays valid until the next call on the reader.
struct DirEntry {
    std::string_view name;
    EntryType type = EntryType::unknown;
};

// Reads one directory's listing in large batches, never yielding "." and "..", and fetches an
// entry's metadata only when asked, relative to the open directory.
//
// A reader can also let go of its descriptor and keep the rest of its listing in memory
// (`detach`), so that a search holding many folders open stays under the open-file limit.
class DirReader {
  public:
    static constexpr std::size_t BUFFER_SIZE = 64 * 1024;

    // Opens `path` (following links). Fails with the error number; a path holding a NUL byte
    // fails with EINVAL before any system call.
    static std::expected<DirReader, int> open(std::string path);

    // Opens the folder `entry` of this listing without following a link there: relative to
    // this listing's descriptor while it is open, else by its full `path` (which may be
    // longer than one system call takes). `path` names the new listing, as in `open`.
    std::expected<DirReader, int> open_subfolder(const DirEntry& entry, std::string path) const;

    // Opens the folder `name` of the open folder `folder` without following a link there;
    // `path` names the new listing, as in `open`.
    static std::expected<DirReader, int> open_in(const UniqueFd& folder, std::string_view name,
                                                 std::string path);

    // A descriptor of this listing's folder of its own, for opening the folder's entries once
    // the listing has ended; EBADF once the listing has let go of its descriptor.
    std::expected<UniqueFd, int> hold_folder() const;

    // Takes over a directory descriptor that the caller opened itself (relative to another
    // descriptor, without following links, ...); `path` only names it in metadata and errors.
    static DirReader adopt(UniqueFd fd, std::string path);

    DirReader(DirReader&&) noexcept;
    DirReader& operator=(DirReader&&) noexcept;
    ~DirReader();

    // What the end of the listing does to the descriptor: closed at once, or kept open for
    // metadata calls on the entries read until the reader goes.
    enum class AtEnd : bool { close, keep_open };

    // The next entry; nullopt at the end of the listing; an error number when the read failed
    // (a later call tries again).
    std::expected<std::optional<DirEntry>, int> next(AtEnd at_end = AtEnd::close);

    // Metadata of an entry of this directory, links not followed.
    std::expected<Metadata, int> metadata(const DirEntry& entry) const;

    // Reads the rest of the listing into memory and closes the descriptor. Fails with the
    // error number of a read; the entries read before the failure are kept.
    std::expected<void, int> detach();

    bool is_open() const noexcept { return fd_.valid(); }
    const std::string& path() const noexcept { return path_; }

  private:
    DirReader(std::string path, UniqueFd fd);
    std::expected<bool, int> fill();

    std::string path_;
    UniqueFd fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
};

}  // namespace kelvo::platform
