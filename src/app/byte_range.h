#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace kelvo {

// An inclusive byte range of a file, as a "206 Partial Content" answer carries it.
struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint64_t length() const noexcept { return last - first + 1; }
};

// The whole file is served (no Range header, or one that is ignored: not "bytes", or holding a
// malformed range).
struct WholeFile {};
// No byte of any range asked for lies in the file: "416 Range Not Satisfiable".
struct UnsatisfiableRange {};

using RangeRequest = std::variant<WholeFile, ByteRange, UnsatisfiableRange>;

// Reads a Range header value against a file of `size` bytes: "bytes=a-b", "bytes=a-" and the
// suffix form "bytes=-n", or a list of them ("bytes=0-1,4-5"), of which the first that lies in
// the file is answered alone (a reader takes the Content-Range for what it got). A range reaching
// past the end, or a suffix longer than the file, is cut at the file's end or start, also when
// its number is too large for 64 bits; a start past the end is unsatisfiable. A range longer
// than `max_length` is cut to that length, which a media player simply continues from.
RangeRequest parse_range_header(std::optional<std::string_view> header, std::uint64_t size,
                                std::uint64_t max_length);

}  // namespace kelvo
