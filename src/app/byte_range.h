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

// The whole file is served (no Range header, or one that is ignored: not "bytes", malformed,
// or several ranges at once).
struct WholeFile {};
// No byte of the range lies in the file: "416 Range Not Satisfiable".
struct UnsatisfiableRange {};

using RangeRequest = std::variant<WholeFile, ByteRange, UnsatisfiableRange>;

// Reads a Range header value against a file of `size` bytes: "bytes=a-b", "bytes=a-" and the
// suffix form "bytes=-n". A range reaching past the end is cut at the end; a range longer
// than `max_length` is cut to that length, which a media player simply continues from.
RangeRequest parse_range_header(std::optional<std::string_view> header, std::uint64_t size,
                                std::uint64_t max_length);

}  // namespace kelvo
