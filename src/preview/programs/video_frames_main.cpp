// kelvo-video-frames: reads the media file on standard input (a regular file) as far as its
// demuxers and parsers go, and writes the size of its largest video frame as the JSON the page
// is answered with ({"video":null} without video). The window runs it before an audio or video
// preview (see platform/helper_process.h), so that a file whose frames would decode to
// gigabytes is refused before the page's player decodes one.
#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <variant>

#include "platform/entry_at.h"
#include "platform/helper_limits.h"
#include "platform/helper_process.h"
#include "platform/os_error.h"
#include "platform/standard_error.h"
#include "preview/video_frames.h"

namespace {

// Demuxers and parsers hold the stream tables and a few coded frames; the first run with a new
// profile also builds the media framework's plugin registry, about a second of processor time.
constexpr kelvo::platform::HelperLimits LIMITS{.memory_bytes = 512ull * 1024 * 1024,
                                               .processor_seconds = 5};
// Inside the window's own limit on this helper, so a file that never settles still gets an answer.
constexpr std::chrono::milliseconds TIME_LIMIT{8000};

void complain(std::string_view why) {
    kelvo::platform::write_to_standard_error(fmt::format("kelvo-video-frames: {}\n", why));
}

}  // namespace

int main() {
    using namespace kelvo;
    if (auto limited = platform::limit_this_helper(LIMITS); !limited) {
        complain(platform::describe_os_error(limited.error()));
        return platform::HELPER_BROKEN;
    }
    // The window gives it a regular file it opened and checked; anything else is not read.
    const auto input = platform::status_of(STDIN_FILENO);
    if (!input || input->kind != platform::EntryKind::regular_file) {
        complain("standard input is not a regular file");
        return platform::HELPER_UNREADABLE_INPUT;
    }
    // The descriptor, reopened: the framework reads a file by name, and this name leads to
    // that file and no other, whatever its path leads to by now.
    const auto frames = preview::read_video_frames("/proc/self/fd/0", TIME_LIMIT);
    if (!frames) {
        complain(frames.error());
        return platform::HELPER_BROKEN;
    }
    if (std::holds_alternative<preview::UnknownFrameSize>(*frames)) {
        complain("a video stream's frame size is not known");
        return platform::HELPER_UNREADABLE_INPUT;
    }
    const auto* largest = std::get_if<preview::FrameSize>(&*frames);
    const auto json = preview::video_frames_json(largest ? std::optional(*largest) : std::nullopt);
    return platform::write_to_standard_output(json) ? 0 : platform::HELPER_BROKEN;
}
