// kelvo-video-frames: reads the media file on standard input (a regular file) as far as its
// demuxers and parsers go, and writes the size of its largest video frame as the JSON the page
// is answered with ({"video":null} without video). The window runs it before an audio or video
// preview (see platform/helper_process.h), so that a file whose frames would decode to
// gigabytes is refused before the page's player decodes one.
#include <unistd.h>

#include <chrono>
#include <string>
#include <variant>

#include "platform/entry_at.h"
#include "platform/helper_process.h"
#include "preview/helper_program.h"
#include "preview/video_frames.h"

namespace {

using namespace kelvo;

// Demuxers and parsers hold the stream tables and a few coded frames; the first run with a new
// profile also builds the media framework's plugin registry, about a second of processor time.
constexpr platform::HelperLimits LIMITS{.memory_bytes = 512ull * 1024 * 1024,
                                        .processor_seconds = 5};
// Inside the window's own limit on this helper, so a file that never settles still gets an
// answer.
constexpr std::chrono::milliseconds TIME_LIMIT{8000};

// Its input, as the one file besides the system's that it may open once shut in.
const std::string INPUT_BY_NAME = "/proc/self/fd/0";

preview::HelperRefusal refusal(int exit_code, std::string reason) {
    return {exit_code, std::move(reason)};
}

preview::HelperAnswer read_input() {
    // The window gives it a regular file it opened and checked; anything else is not read.
    const auto input = platform::status_of(STDIN_FILENO);
    if (!input || input->kind != platform::EntryKind::regular_file) {
        return std::unexpected(
            refusal(platform::HELPER_UNREADABLE_INPUT, "standard input is not a regular file"));
    }
    // The descriptor, reopened: the framework reads a file by name, and this name leads to
    // that file and no other, whatever its path leads to by now.
    const auto frames = preview::read_video_frames(INPUT_BY_NAME, TIME_LIMIT);
    if (!frames) return std::unexpected(refusal(platform::HELPER_BROKEN, frames.error()));
    if (std::holds_alternative<preview::UnknownFrameSize>(*frames)) {
        return std::unexpected(
            refusal(platform::HELPER_UNREADABLE_INPUT, "a video stream's frame size is not known"));
    }
    const auto* largest = std::get_if<preview::FrameSize>(&*frames);
    return preview::video_frames_json(largest ? std::optional(*largest) : std::nullopt);
}

}  // namespace

int main() {
    return preview::run_helper_program({.name = "kelvo-video-frames",
                                        .limits = LIMITS,
                                        .prepare = preview::start_media_framework,
                                        .also_readable = {INPUT_BY_NAME},
                                        .work = read_input});
}
