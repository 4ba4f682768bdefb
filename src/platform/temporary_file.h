#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace kelvo::platform {

// Whether `name` is one that a file being written carries in its folder before it takes the
// place of its target: ".kelvo-", 16 lower-case hexadecimal digits, ".tmp". Such a file is
// never the user's, so a listing leaves it out.
bool is_write_temporary_name(std::string_view name) noexcept;

// How a new temporary file is made: without a name where the file system allows it, or with
// its temporary name from the start.
enum class TemporaryNaming : bool { unnamed_where_possible, named };

// A new file in an open folder, filled before it takes the place of a target in one step.
// Without a name, a writer killed half-way leaves nothing; a named one, which a writer killed
// half-way leaves behind, is locked (flock) for as long as its writer has it open, which is
// how `remove_stale_temporaries` tells the two apart. The folder's descriptor `dirfd` must
// stay open while the file lives; a name it was given is removed when it goes, unless it took
// the target's place.
class TemporaryFile {
  public:
    static std::expected<TemporaryFile, int> create(
        int dirfd, TemporaryNaming naming = TemporaryNaming::unnamed_where_possible);

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // Open for writing.
    int fd() const noexcept { return file_.get(); }

    // Renames the complete file over `target`, one plain name of the folder, after giving it
    // its temporary name if it has none. The descriptor is closed first, so that a late write
    // error reported by the close fails the replacement instead. Whatever the outcome, the
    // temporary name is gone afterwards.
    std::expected<void, int> replace(const std::string& target);

  private:
    TemporaryFile(int dirfd, UniqueFd file, UniqueFd lock, std::string name);
    std::expected<void, int> link_in();
    void remove_name() noexcept;

    int dirfd_;
    UniqueFd file_;
    UniqueFd lock_;     // the same open file: its lock outlasts the close of `file_`
    std::string name_;  // empty while the file has no name
};

// Removes the temporary files of the folder that no writer holds any more: those a writer
// killed half-way left behind. Best effort: one that cannot be opened, locked or removed
// stays, as does anything that is not a regular file.
void remove_stale_temporaries(int dirfd);

}  // namespace kelvo::platform
