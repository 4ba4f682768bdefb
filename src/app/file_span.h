#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <utility>

#include "platform/unique_fd.h"

namespace kelvo {

// A run of bytes of an open file that an answer of the local-file protocol sends: read a piece
// at a time as the web view asks for it, so what one answer holds in memory does not grow with
// the length of the run.
class FileSpan {
  public:
    FileSpan(platform::UniqueFd fd, std::uint64_t first, std::uint64_t length) noexcept
        : fd_(std::move(fd)), next_(first), left_(length) {}

    // The bytes not read yet.
    std::uint64_t left() const noexcept { return left_; }

    // Reads the next bytes of the run into `buffer`; none once the run is read. Fails with the
    // system's errno, or with EIO when the file ends before the run does (it shrank since it was
    // measured).
    std::expected<std::size_t, int> read(std::span<char> buffer);

  private:
    platform::UniqueFd fd_;
    std::uint64_t next_;
    std::uint64_t left_;
};

}  // namespace kelvo
