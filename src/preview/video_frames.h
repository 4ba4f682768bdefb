#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <variant>

namespace kelvo::preview {

struct FrameSize {
    int width;
    int height;
    friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

// A video stream whose frames' size its container and parsers do not say.
struct UnknownFrameSize {
    friend bool operator==(const UnknownFrameSize&, const UnknownFrameSize&) = default;
};

// What a media file's video streams decode to: nothing (no video stream, or nothing the media
// framework can read at all), the largest frame of them, or a stream whose size is unknown.
using VideoFrames = std::variant<std::monostate, FrameSize, UnknownFrameSize>;

// Starts the media framework, which loads its plugin registry (and may first build it in the
// user's cache). Fails with the reason.
std::expected<void, std::string> start_media_framework();

// Reads the media file at `path` as far as its demuxers and parsers go, without decoding a
// frame and without following anything the file names (a playlist's segments, say), and answers the frame size its video streams declare: the container's, or
// where a parser of the coded stream is installed, the size the stream itself gives. A file not read as
// far as its first frames within `time_limit` answers what was seen by then, and an unknown size
// when that was nothing. Fails with the reason only when the media framework cannot be used.
std::expected<VideoFrames, std::string> read_video_frames(const std::string& path,
                                                          std::chrono::milliseconds time_limit);

// The answer the page is given for a file whose frames are known: {"video":null} without a
// video stream, else {"video":{"width":W,"height":H}} with the largest frame.
std::string video_frames_json(const std::optional<FrameSize>& largest);

}  // namespace kelvo::preview
