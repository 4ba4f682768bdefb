#pragma once

#include <fcntl.h>

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace kelvo::platform {

// Whole-file reads are held in memory and sent to the page in one answer; beyond this a
// mistaken pick (a disk image, a log) would stall the window instead of failing.
inline constexpr std::uint64_t MAX_READ_FILE_SIZE = 64ull * 1024 * 1024;

// Reads a regular file whole, following links. A folder fails with EISDIR; a FIFO, socket
// or device with EINVAL, without being opened for reading (so nothing can block); a file
// larger than `cap` with EFBIG. A path holding a NUL byte fails with EINVAL before any call.
std::expected<std::string, int> read_regular_file(std::string_view path,
                                                  std::uint64_t cap = MAX_READ_FILE_SIZE);

// Opens a regular file for reading, following links, with the checks of read_regular_file
// made before anything is opened for reading; for callers that stream the file themselves.
// The checks are made again on the descriptor answered, so a name that leads elsewhere by the
// time it is opened (a link swapped to a device or a FIFO) fails instead of being read.
std::expected<UniqueFd, int> open_regular_file(std::string_view path,
                                               std::uint64_t cap = UINT64_MAX);

// How to open for reading a name that was checked through another descriptor: should it lead
// to a FIFO by now, the open cannot block, and a terminal never becomes the controlling one.
inline constexpr int CHECKED_OPEN_FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY;

// The same on a descriptor the caller opened for reading; the checks are made again on it.
std::expected<std::string, int> read_regular_fd(int fd, std::uint64_t cap = MAX_READ_FILE_SIZE);

// Reads bytes of the open file from byte `offset` on into `buffer`, without moving the file's
// position: fewer than the buffer holds when the file ends first (it may have shrunk since it
// was measured), none when it ends at or before `offset`.
std::expected<std::size_t, int> read_at(int fd, std::uint64_t offset, std::span<char> buffer);

}  // namespace kelvo::platform
