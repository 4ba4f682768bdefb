#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/asset_answer.h"
#include "platform/read_file.h"
#include "platform/unique_fd.h"

namespace kelvo {

// What the page may ask of a local file besides its bytes, named by the query of its URL (see
// docs/bridge.md). Each is worked out by a helper program of our own in a process of its own,
// so that a file built to take all memory or processor time takes the helper's, not the
// window's.
enum class AssetView {
    // The file itself (no query).
    bytes,
    // "?picture": an SVG document drawn as a PNG by kelvo-svg-picture.
    picture,
    // "?video-frames": {"video":null} or {"video":{"width":W,"height":H}}, the largest frame its
    // video streams decode to, read by kelvo-video-frames without decoding one.
    video_frames,
};

// The view a URL's query names: bytes for none or an empty one, nothing for an unknown one.
std::optional<AssetView> asset_view_from_query(std::optional<std::string_view> query);

// The largest SVG document drawn; beyond it the file is too large to preview. It is what the
// drawing helper reads of its input at most.
inline constexpr std::uint64_t MAX_PICTURE_DOCUMENT_SIZE = platform::MAX_READ_FILE_SIZE;

// Where the helper programs are, and how to tell that nobody waits for an answer any more (the
// page dropped the request), which ends a helper at once.
struct AssetHelpers {
    std::string folder;
    std::function<bool()> abandoned;
};

// The folder of the running program's executable, where its helpers are installed beside it.
std::string own_program_folder();

// Answers a view other than bytes of the regular file `file` (opened by the caller), with
// `headers` (the CORS headers) on the answer. At most two helpers run at once; a request
// waits for its turn. The statuses: 200 with the view; 413 when the helper met its limits
// (memory, processor time, time, output), as a file too costly to preview; 422 when the file
// cannot be read as asked (not an SVG document, a video stream of unknown frame size); 500
// when the helper could not run.
AssetAnswer answer_asset_view(AssetView view, platform::UniqueFd file, const AssetHelpers& helpers,
                              HeaderList headers);

}  // namespace kelvo
