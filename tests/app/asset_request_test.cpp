#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "app/asset_file.h"
#include "app/asset_path.h"
#include "app/byte_range.h"
#include "app/file_span.h"
#include "platform/read_file.h"
#include "support/media_files.h"
#include "support/temp_tree.h"

namespace kelvo {
namespace {

TEST(AssetPath, DecodesTheEncodedAbsolutePath) {
    EXPECT_EQ(asset_path_from_url_path("/%2Ftmp%2Fa%20b.txt").value(), "/tmp/a b.txt");
    EXPECT_EQ(asset_path_from_url_path("/%2Fdata%2F%C3%A9%3F%23.txt").value(),
              "/data/\xC3\xA9?#.txt");
    // Written without encoding, the path is still absolute.
    EXPECT_EQ(asset_path_from_url_path("/tmp/a.txt").value(), "/tmp/a.txt");
    for (const char* bad : {"/", "", "/%2", "/%zz", "/a%00b"}) {
        EXPECT_FALSE(asset_path_from_url_path(bad).has_value()) << bad;
    }
}

std::string show(const RangeRequest& r) {
    if (std::holds_alternative<WholeFile>(r)) return "whole";
    if (std::holds_alternative<UnsatisfiableRange>(r)) return "416";
    const auto& b = std::get<ByteRange>(r);
    return std::to_string(b.first) + "-" + std::to_string(b.last);
}

TEST(ByteRange, Forms) {
    struct Case {
        std::optional<std::string_view> header;
        std::uint64_t size;
        const char* expected;
    };
    const Case cases[] = {
        {std::nullopt, 100, "whole"},
        {"bytes=0-9", 100, "0-9"},
        {"bytes=10-", 100, "10-99"},
        {"bytes=-10", 100, "90-99"},
        {"bytes=-500", 100, "0-99"},
        {"bytes=90-500", 100, "90-99"},
        {"bytes=99-99", 100, "99-99"},
        {"bytes=100-", 100, "416"},
        {"bytes=-0", 100, "416"},
        {"bytes=0-", 0, "416"},
        {"bytes=5-2", 100, "whole"},
        {"items=0-1", 100, "whole"},
        {"bytes=a-b", 100, "whole"},
        {"bytes=-", 100, "whole"},
        {"bytes=+1-2", 100, "whole"},
        // Several ranges: the first that lies in the file, alone.
        {"bytes=0-1,4-5", 100, "0-1"},
        {"bytes=200-300,-0,4-5", 100, "4-5"},
        {"bytes=200-,-0", 100, "416"},
        {"bytes= 0-1 , ,4-5", 100, "0-1"},
        {"bytes=0-1,x", 100, "whole"},
        {"bytes=0-1,5-2", 100, "whole"},
        {"bytes=,", 100, "whole"},
        // Numbers too large for 64 bits lie past the end of any file.
        {"bytes=99999999999999999999-", 100, "416"},
        {"bytes=18446744073709551615-", 100, "416"},
        {"bytes=0-99999999999999999999", 100, "0-99"},
        {"bytes=-99999999999999999999", 100, "0-99"},
        {"bytes=99999999999999999999-,5-6", 100, "5-6"},
        {"bytes=99999999999999999999x-", 100, "whole"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(parse_range_header(c.header, c.size, 0)), c.expected)
            << c.header.value_or("<none>") << " of " << c.size;
    }
}

TEST(ByteRange, LongRangesAreCutToTheCap) {
    EXPECT_EQ(show(parse_range_header("bytes=0-", 1000, 64)), "0-63");
    EXPECT_EQ(show(parse_range_header("bytes=100-199", 1000, 64)), "100-163");
    EXPECT_EQ(show(parse_range_header("bytes=-10", 1000, 64)), "990-999");
    EXPECT_EQ(show(parse_range_header("bytes=2000-,100-", 1000, 64)), "100-163");
    EXPECT_EQ(show(parse_range_header("bytes=-99999999999999999999", 1000, 64)), "0-63");
}

constexpr std::string_view PAGE_ORIGIN = "kelvo://localhost";

std::string url_path_of(const std::string& path) {
    std::string url = "/";
    for (const char c : path) url += c == '/' ? std::string("%2F") : std::string(1, c);
    return url;
}

// What the web view would read of an answer's file, a few bytes at a time.
std::string streamed_body(AssetAnswer& answer) {
    auto* span = std::get_if<FileSpan>(&answer.body);
    if (span == nullptr) return "<not streamed>";
    std::string out;
    char piece[3];
    for (;;) {
        const auto read = span->read(piece);
        if (!read) return "<failed>";
        if (*read == 0) return out;
        out.append(piece, *read);
    }
}

std::string text_body(const AssetAnswer& answer) {
    const auto* text = std::get_if<std::string>(&answer.body);
    return text != nullptr ? *text : "<streamed>";
}

std::string header(const AssetAnswer& answer, std::string_view name) {
    for (const auto& [n, v] : answer.headers) {
        if (n == name) return v;
    }
    return "<none>";
}

TEST(AssetRequest, StatusesForWhatIsNotAReadableFile) {
    test::TempTree tree;
    tree.dir("folder");
    // Opening a FIFO for reading would wait for a writer forever.
    ASSERT_EQ(::mkfifo(tree.path("fifo").c_str(), 0600), 0);
    const std::pair<std::string, int> cases[] = {
        {url_path_of(tree.path("missing.txt")), 404},
        {url_path_of(tree.path("folder")), 404},
        {url_path_of(tree.path("fifo")), 404},
        {url_path_of("/dev/null"), 404},
        {"/%zz", 400},
    };
    for (const auto& [url, status] : cases) {
        const auto answer = answer_asset_request({url}, PAGE_ORIGIN);
        EXPECT_EQ(answer.status, status) << url;
        EXPECT_TRUE(std::holds_alternative<std::string>(answer.body)) << url;
        EXPECT_EQ(header(answer, "Access-Control-Allow-Origin"), PAGE_ORIGIN) << url;
    }
}

// Every answer of a readable file carries exactly these headers, in this order, and no other:
// the page may read a cross-origin answer's range headers only where they are exposed.
HeaderList file_headers(std::optional<std::string> content_range) {
    HeaderList headers{
        {"Access-Control-Allow-Origin", std::string(PAGE_ORIGIN)},
        {"Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Length"},
        {"Accept-Ranges", "bytes"},
    };
    if (content_range) headers.emplace_back("Content-Range", *content_range);
    return headers;
}

TEST(AssetRequest, WholeFileRangeAndUnsatisfiableRange) {
    test::TempTree tree;
    const auto path = tree.file("clip.webm", "0123456789");

    auto whole = answer_asset_request({url_path_of(path)}, PAGE_ORIGIN);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.content_type, "video/webm");
    EXPECT_EQ(whole.headers, file_headers(std::nullopt));
    EXPECT_EQ(streamed_body(whole), "0123456789");

    auto part = answer_asset_request({url_path_of(path), "bytes=2-"}, PAGE_ORIGIN, 4);
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.headers, file_headers("bytes 2-5/10"));
    EXPECT_EQ(streamed_body(part), "2345");

    // Of several ranges, the first in the file is answered, and its Content-Range says which.
    auto listed = answer_asset_request({url_path_of(path), "bytes=20-30,4-5,7-8"}, PAGE_ORIGIN);
    EXPECT_EQ(listed.status, 206);
    EXPECT_EQ(listed.headers, file_headers("bytes 4-5/10"));
    EXPECT_EQ(streamed_body(listed), "45");

    const auto beyond = answer_asset_request({url_path_of(path), "bytes=10-"}, PAGE_ORIGIN);
    EXPECT_EQ(beyond.status, 416);
    EXPECT_EQ(text_body(beyond), "Range not satisfiable");
    EXPECT_EQ(beyond.headers, file_headers("bytes */10"));
}

TEST(AssetRequest, AFileBeyondTheReadLimitIsServedInRangesOnly) {
    test::TempTree tree;
    const auto at_limit = tree.file("at-limit.png");
    const auto beyond = tree.file("beyond.png");
    ASSERT_EQ(::truncate(at_limit.c_str(), platform::MAX_READ_FILE_SIZE), 0);
    ASSERT_EQ(::truncate(beyond.c_str(), platform::MAX_READ_FILE_SIZE + 1), 0);

    const auto whole = answer_asset_request({url_path_of(at_limit)}, PAGE_ORIGIN);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(std::get<FileSpan>(whole.body).left(), platform::MAX_READ_FILE_SIZE);

    // Asked for whole: without a range, or with one that is ignored.
    const std::optional<std::string_view> whole_asks[] = {std::nullopt, "bytes=5-2"};
    for (const auto& range : whole_asks) {
        const auto refused = answer_asset_request({url_path_of(beyond), range}, PAGE_ORIGIN);
        EXPECT_EQ(refused.status, 413) << range.value_or("<none>");
        EXPECT_EQ(text_body(refused), "File too large to send whole");
        EXPECT_EQ(refused.headers, file_headers(std::nullopt));
    }

    const auto part = answer_asset_request({url_path_of(beyond), "bytes=-10"}, PAGE_ORIGIN);
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(header(part, "Content-Range"), "bytes 67108855-67108864/67108865");
}

TEST(AssetRequest, OnlyThePageOrARequestWithoutOriginMayRead) {
    test::TempTree tree;
    const auto present = url_path_of(tree.file("notes.txt", "text"));
    const auto missing = url_path_of(tree.path("missing.txt"));
    struct Case {
        std::optional<std::string_view> origin;
        bool allowed;
    };
    const Case cases[] = {
        {std::nullopt, true},
        {"kelvo://localhost", true},
        {"null", false},
        {"https://example.com", false},
        {"kelvo://localhost.example.com", false},
        {"kelvo://localhost/", false},
        {"KELVO://localhost", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto shown = std::string(c.origin.value_or("<none>"));
        auto get = answer_asset_request({present, std::nullopt, c.origin}, PAGE_ORIGIN);
        const auto preflight = answer_asset_preflight(c.origin, PAGE_ORIGIN);
        EXPECT_EQ(header(get, "Access-Control-Allow-Origin"), PAGE_ORIGIN) << shown;
        EXPECT_EQ(header(preflight, "Access-Control-Allow-Origin"), PAGE_ORIGIN) << shown;
        if (c.allowed) {
            EXPECT_EQ(get.status, 200) << shown;
            EXPECT_EQ(streamed_body(get), "text") << shown;
            EXPECT_EQ(preflight.status, 204) << shown;
            EXPECT_EQ(header(preflight, "Access-Control-Allow-Headers"), "Range") << shown;
        } else {
            EXPECT_EQ(get.status, 403) << shown;
            EXPECT_EQ(text_body(get), "Only the program's page may read local files") << shown;
            EXPECT_EQ(preflight.status, 403) << shown;
            EXPECT_EQ(header(preflight, "Access-Control-Allow-Methods"), "<none>") << shown;
            // Refused before the file is looked for: a foreign page learns nothing of it.
            EXPECT_EQ(answer_asset_request({missing, std::nullopt, c.origin}, PAGE_ORIGIN).status,
                      403)
                << shown;
        }
    }
}

TEST(AssetRequest, AnEmptyFileIsServedWhole) {
    test::TempTree tree;
    auto answer = answer_asset_request({url_path_of(tree.file("empty.txt", ""))}, PAGE_ORIGIN);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(streamed_body(answer), "");
}

TEST(FileSpan, ReadsItsRunAndNoMore) {
    test::TempTree tree;
    const auto path = tree.file("data.bin", "abcdefghij");
    const auto open = [&] {
        return platform::UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    };

    FileSpan middle(open(), 3, 4);
    char buffer[16];
    ASSERT_EQ(middle.read(buffer).value(), 4u);
    EXPECT_EQ(std::string_view(buffer, 4), "defg");
    EXPECT_EQ(middle.left(), 0u);
    EXPECT_EQ(middle.read(buffer).value(), 0u);

    // The file shrinks while its span is read: what is still there is read, then the run fails
    // where the file now ends, rather than passing for the whole run.
    FileSpan shrinking(open(), 0, 10);
    ASSERT_EQ(shrinking.read(std::span(buffer, 2)).value(), 2u);
    ASSERT_EQ(::truncate(path.c_str(), 5), 0);
    ASSERT_EQ(shrinking.read(buffer).value(), 3u);
    EXPECT_EQ(std::string_view(buffer, 3), "cde");
    EXPECT_EQ(shrinking.read(buffer), std::unexpected(EIO));
    EXPECT_EQ(shrinking.left(), 5u);
}

TEST(AssetRequest, AFileThatHoldsLessThanItReports) {
    // A kernel attribute file reports 4096 bytes but holds a few dozen: the same as a file that
    // shrank between being measured and being read.
    const std::string path = "/sys/kernel/mm/transparent_hugepage/enabled";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        GTEST_SKIP() << path << " is absent here (no sysfs, or a kernel without it)";
    }
    if (st.st_size != 4096) {
        GTEST_SKIP() << path << " reports " << st.st_size << " bytes here, not the 4096 it "
                     << "reports while holding fewer";
    }
    const auto answer = answer_asset_request({url_path_of(path), "bytes=2000-2999"}, PAGE_ORIGIN);
    EXPECT_EQ(answer.status, 416);
    EXPECT_EQ(text_body(answer), "Range not satisfiable");
    EXPECT_EQ(answer.headers, file_headers("bytes */4096"));

    // Asked for whole, it is answered for the 4096 bytes it reports, and its body fails where
    // the file ends instead of passing for all of it.
    auto whole = answer_asset_request({url_path_of(path)}, PAGE_ORIGIN);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(streamed_body(whole), "<failed>");
}

// A request for a view of the file, answered by the helpers built beside the program.
AssetAnswer view_of(const std::string& path, std::string_view view,
                    std::function<bool()> abandoned = {}) {
    return answer_asset_request({.url_path = url_path_of(path),
                                 .query = view,
                                 .helpers = {KELVO_HELPER_DIR, std::move(abandoned)}},
                                PAGE_ORIGIN);
}

TEST(AssetView, AnSvgDocumentIsAnsweredAsThePictureDrawnOfIt) {
    test::TempTree tree;
    const auto svg = tree.file("a.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" )"
                                        R"(height="20"><rect width="40" height="20"/></svg>)");
    const auto picture = view_of(svg, "picture");
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.content_type, "image/png");
    EXPECT_EQ(text_body(picture).substr(0, 24), test::png_head(40, 20).substr(0, 24));
    EXPECT_EQ(header(picture, "Access-Control-Allow-Origin"), PAGE_ORIGIN);
    // Its bytes are still its bytes.
    auto bytes = answer_asset_request({url_path_of(svg)}, PAGE_ORIGIN);
    EXPECT_EQ(streamed_body(bytes).substr(0, 4), "<svg");
}

TEST(AssetView, TheLargestVideoFrameOfAMediaFile) {
    test::TempTree tree;
    const auto huge =
        view_of(tree.file("huge.mp4", test::run_length_avi(16000, 16000)), "video-frames");
    EXPECT_EQ(huge.status, 200);
    EXPECT_EQ(huge.content_type, "application/json");
    EXPECT_EQ(text_body(huge), R"({"video":{"width":16000,"height":16000}})");
    EXPECT_EQ(text_body(view_of(tree.file("tone.wav", test::silent_wav()), "video-frames")),
              R"({"video":null})");
}

TEST(AssetView, WhatCannotBeViewedAndWhy) {
    test::TempTree tree;
    // A named pipe is refused before anything opens it, as for its bytes: a helper reading it
    // would wait for a writer forever.
    ASSERT_EQ(::mkfifo(tree.path("clip.mp4").c_str(), 0600), 0);
    EXPECT_EQ(view_of(tree.path("clip.mp4"), "video-frames").status, 404);
    EXPECT_EQ(view_of(tree.path("missing.svg"), "picture").status, 404);
    EXPECT_EQ(view_of(tree.file("a.svg", "not a document"), "picture").status, 422);
    // A picture named .mp4 decodes as a one-frame video. Whether a parser of its own format is
    // installed decides whether its size is known: refused without one, its true size with one.
    const auto picture = view_of(tree.file("a.mp4", test::png_head(16, 16)), "video-frames");
    if (picture.status == 200)
        EXPECT_EQ(text_body(picture), R"({"video":{"width":16,"height":16}})");
    else
        EXPECT_EQ(picture.status, 422);
    EXPECT_EQ(view_of(tree.file("a.txt", "text"), "thumbnail").status, 400);
    // A document too large to draw is not read at all.
    const auto large = tree.file("large.svg", "<svg");
    ASSERT_EQ(::truncate(large.c_str(), MAX_PICTURE_DOCUMENT_SIZE + 1), 0);
    EXPECT_EQ(view_of(large, "picture").status, 413);
}

TEST(AssetView, ARequestDroppedMeanwhileEndsItsHelper) {
    test::TempTree tree;
    const auto svg = tree.file("a.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)");
    EXPECT_EQ(view_of(svg, "picture", [] { return true; }).status, 500);
}

}  // namespace
}  // namespace kelvo
