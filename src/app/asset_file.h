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

// What an answer of the local-file protocol depends on: the URL path (see asset_path.h) and
// the request's Range and Origin headers.
struct AssetRequest {
    std::string_view url_path;
    std::optional<std::string_view> range = std::nullopt;
    std::optional<std::string_view> origin = std::nullopt;
};

// Only the program's own page (`page_origin`) may read local files: every answer allows that
// origin alone, and a request whose Origin header names another (a frame of an opaque "null"
// origin, a foreign page) is refused with 403 before the file is looked for. A request without
// an Origin header is no CORS request (the page's own <img>) and is served: what it fetches
// stays opaque to the script of any other origin.

// Answers a CORS preflight (OPTIONS) by the same rule as the request it precedes.
AssetAnswer answer_asset_preflight(std::optional<std::string_view> origin,
                                   std::string_view page_origin);

// Answers a GET of the local-file protocol. Blocks on the file system, so it runs off the main
// thread; never opens for reading anything but a regular file, so a FIFO or a device cannot
// stall it. A file larger than the limit of whole-file reads (platform::MAX_READ_FILE_SIZE) is
// not sent whole: asked for whole (no Range header, or one that is ignored), it is answered
// "413 Content Too Large". The web view holds a whole answer in its web process as it arrives,
// whether or not the page can use it (an image keeps every byte it is given), so a huge file
// shown as an image would fill that process's memory and stall the page; a reader of large
// files asks for ranges.
AssetAnswer answer_asset_request(const AssetRequest& request, std::string_view page_origin,
                                 std::uint64_t max_range_length = MAX_ASSET_RANGE_LENGTH);

}  // namespace kelvo
