#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/asset_answer.h"
#include "app/asset_view.h"

namespace kelvo {

// A range longer than this is answered in part; a reader asks again from where it ends. The web
// view reads an answer's stream as fast as the file gives it, whether or not the page takes the
// body, so the cut bounds what one request left unread can pile up in its web process.
inline constexpr std::uint64_t MAX_ASSET_RANGE_LENGTH = 8 * 1024 * 1024;

// What an answer of the local-file protocol depends on: the URL path (see asset_path.h), the
// request's Range and Origin headers, the URL's query (which view of the file it asks for,
// asset_view.h), and for a view other than the bytes, the helpers that work it out.
struct AssetRequest {
    std::string_view url_path;
    std::optional<std::string_view> range = std::nullopt;
    std::optional<std::string_view> origin = std::nullopt;
    std::optional<std::string_view> query = std::nullopt;
    AssetHelpers helpers = {};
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
// files asks for ranges. A view other than the bytes is answered by answer_asset_view
// (asset_view.h), of an SVG document up to MAX_PICTURE_DOCUMENT_SIZE (413 beyond it); a query
// that names no view is answered 400.
AssetAnswer answer_asset_request(const AssetRequest& request, std::string_view page_origin,
                                 std::uint64_t max_range_length = MAX_ASSET_RANGE_LENGTH);

}  // namespace kelvo
