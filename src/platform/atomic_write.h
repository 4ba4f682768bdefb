#pragma once

#include <expected>
#include <string_view>

namespace kelvo::platform {

// Replaces the file `name` inside the open directory `dirfd` with `bytes` so that a reader
// (or a crash) sees either the old content or the new, never a cut-off file: the bytes go to
// a temporary file in the same folder (see temporary_file.h: one without a name where the
// file system allows, so a process killed half-way leaves nothing), are flushed to disk, and
// the temporary file is renamed over the target. The temporary files that killed writers left
// in the folder are removed first. An existing file keeps its permission bits (and its owner,
// where the process may set it); one that this process may not write fails with its error
// (EACCES) and stays. `name` is one plain name; a final link is replaced, not followed.
// A folder at `name` fails with EISDIR and is left alone. Fails with the error number; the
// temporary file never outlives a failure.
std::expected<void, int> write_file_atomically_at(int dirfd, std::string_view name,
                                                  std::string_view bytes);

// The same for a path. A link at the path is followed (to its final target, which is then
// replaced), so saving through a link updates what it points at. A path holding a NUL byte
// fails with EINVAL before any system call.
std::expected<void, int> write_file_atomically(std::string_view path, std::string_view bytes);

}  // namespace kelvo::platform
