// The frame-size reader is tried as the window runs it, as its own program: GStreamer leaves
// what it allocates at start to the end of the process, which the sanitizers' leak check
// would take for leaks of the tests.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>

#include "platform/helper_process.h"
#include "platform/read_file.h"
#include "support/loopback_listener.h"
#include "support/media_files.h"
#include "support/temp_tree.h"

namespace kelvo::preview {
namespace {

using namespace std::chrono_literals;

// What kelvo-video-frames answers for the file `path`: its output, or its exit code.
std::expected<std::string, platform::HelperFailure> frames_of(const std::string& path) {
    const auto file = platform::open_regular_file(path);
    if (!file) return std::unexpected(platform::HelperNotStarted{file.error()});
    return platform::run_helper({.program = std::string(KELVO_HELPER_DIR) + "/kelvo-video-frames",
                                 .arguments = {},
                                 .input = file->get(),
                                 .max_output = 4096,
                                 .time_limit = 60s,
                                 .abandoned = {}});
}

TEST(VideoFrames, TheSizeTheFileDeclaresWithoutDecodingAFrame) {
    test::TempTree tree;
    // Frames of 256 megapixels, which decoding would take gigabytes for, in 1.4 KB named .mp4.
    EXPECT_EQ(frames_of(tree.file("huge.mp4", test::run_length_avi(16000, 16000))),
              R"({"video":{"width":16000,"height":16000}})");
    EXPECT_EQ(frames_of(tree.file("small.avi", test::run_length_avi(320, 240))),
              R"({"video":{"width":320,"height":240}})");
}

TEST(VideoFrames, NoVideoOrNothingReadableOrAStreamOfUnknownSize) {
    test::TempTree tree;
    EXPECT_EQ(frames_of(tree.file("tone.wav", test::silent_wav())), R"({"video":null})");
    EXPECT_EQ(frames_of(tree.file("notes.mp4", "no media at all\n")), R"({"video":null})");
    // A picture is decoded as a one-frame video. Where no parser of its format is installed its
    // size is not known, and it is not vouched for; where one is, it is vouched for with its true
    // size and no other.
    const auto picture = frames_of(tree.file("picture.mp4", test::png_head(23000, 23000)));
    if (picture.has_value()) {
        EXPECT_EQ(*picture, R"({"video":{"width":23000,"height":23000}})");
    } else {
        EXPECT_EQ(std::get<platform::HelperExited>(picture.error()).code,
                  platform::HELPER_UNREADABLE_INPUT);
    }
}

TEST(VideoFrames, APlaylistOrManifestReachesNothingItNames) {
    test::TempTree tree;
    test::LoopbackListener listener;
    const std::string segment = fmt::format("http://127.0.0.1:{}/seg0.ts", listener.port());
    const std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + segment +
                                 "\n#EXT-X-ENDLIST\n";
    const std::string manifest = fmt::format(
        R"(<?xml version="1.0"?><MPD xmlns="urn:mpeg:dash:schema:mpd:2011" type="static" )"
        R"(mediaPresentationDuration="PT10S" minBufferTime="PT1S"><Period><AdaptationSet )"
        R"(mimeType="video/mp2t"><Representation id="1" bandwidth="1000" width="320" )"
        R"(height="240"><BaseURL>{}</BaseURL></Representation></AdaptationSet></Period></MPD>)",
        segment);
    for (const auto& [name, content] : {std::pair{"playlist.mp4", playlist},
                                        std::pair{"manifest.mp4", manifest}}) {
        SCOPED_TRACE(name);
        // Whatever it answers of the file itself, nothing it names is fetched.
        (void)frames_of(tree.file(name, content));
        EXPECT_EQ(listener.connections(), 0);
    }
}

}  // namespace
}  // namespace kelvo::preview
