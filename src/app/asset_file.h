#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/file_span.h"

namespace kelvo {

// Response headers of the program's schemes, in the order they are sent.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One answer of the local-file protocol: a real HTTP status, and as its body either the bytes of
// the file that it serves (the whole file, or one range of it), streamed as the web view reads
// them, or a text (an error, or why a range cannot be served).
struct AssetAnswer {
    int status = 500;
    std::string content_type = "text/plain; charset=utf-8";
    HeaderList headers;
    std::variant<std::string, FileSpan> body;
};

// A range longer than this is answered in part; a reader asks again from where it ends. The web
// view reads an answer's stream as fast as the file gives it, whether or not the page takes the
// body, so the cut bounds what one request left unread can pile up in its web process.
inline constexpr std::uint64_t MAX_ASSET_RANGE_LENGTH = 8 * 1024 * 1024;

// The page may fetch any local file from its own origin.
HeaderList asset_cors_headers();

// Answers a GET of the local-file protocol for the URL path (see asset_path.h) and the
// request's Range header. Blocks on the file system, so it runs off the main thread; never
// opens for reading anything but a regular file, so a FIFO or a device cannot stall it.
AssetAnswer answer_asset_request(std::string_view url_path,
                                 std::optional<std::string_view> range_header,
                                 std::uint64_t max_range_length = MAX_ASSET_RANGE_LENGTH);

}  // namespace kelvo
