#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/unique_fd.h"

namespace kelvo {

// Response headers of the program's schemes, in the order they are sent.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One answer of the local-file protocol: a real HTTP status, and either the whole file as an
// open descriptor (streamed as the web view reads it) or a body in memory (a byte range or an
// error text).
struct AssetAnswer {
    int status = 500;
    std::string content_type = "text/plain; charset=utf-8";
    HeaderList headers;
    std::string body;
    platform::UniqueFd whole_file;
    std::uint64_t whole_length = 0;
};

// A range longer than this is answered in part; a media player asks again from where it ends.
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
