/*
 * Checks the exact text stream_event_json writes for progress and completed events, and that
 * send_stream_event passes a channel's failure back as its error. The expected strings fix the key
 * order and the escaping of quotes and backslashes. They also show that a byte that isn't valid
 * UTF-8 is replaced rather than dropped, that an entry carries its name split from its path, and
 * that the modification time is a quoted count of seconds from the Unix epoch.
 */
#include "streaming/stream_event.h"

#include <gtest/gtest.h>

#include "message_log.h"

namespace kelvo::streaming {
namespace {

TEST(StreamEvent, ProgressJsonHasItsKeysInOrder) {
    ProgressEvent e;
    e.started_folders = {"/a \"q\""};
    e.finished_folders = {"/b\\c", std::string("/bad\xff")};
    platform::Metadata x;
    x.size = 5;
    x.last_write_time = platform::UNIX_EPOCH_TICKS - 10'000'000;  // one second before 1970
    e.entries.add("/a/x.txt", x);
    e.scanned_folders = 2;
    e.total_results = 1;
    EXPECT_EQ(stream_event_json(e),
              R"({"event":"progress","data":{"startedFolders":["/a \"q\""],)"
              R"("finishedFolders":["/b\\c","/bad)"
              "\xEF\xBF\xBD"
              R"("],"entries":[{"name":"x.txt","path":"/a/x.txt","is_dir":false,"size":5,)"
              R"("modified":"-1"}],"scannedFolders":2,"totalResults":1}})");
    // A default event still writes every key, with empty lists and zero counts.
    EXPECT_EQ(stream_event_json(ProgressEvent{}),
              R"({"event":"progress","data":{"startedFolders":[],"finishedFolders":[],)"
              R"("entries":[],"scannedFolders":0,"totalResults":0}})");
}

TEST(StreamEvent, CompletedJsonHasItsKeysInOrder) {
    EXPECT_EQ(
        stream_event_json(CompletedEvent{12, 3, false}),
        R"({"event":"completed","data":{"scannedFolders":12,"totalResults":3,"truncated":false}})");
    // The largest 64-bit count is written digit for digit, with no rounding through a double.
    EXPECT_EQ(stream_event_json(CompletedEvent{18446744073709551615u, 0, true}),
              R"({"event":"completed","data":{"scannedFolders":18446744073709551615,)"
              R"("totalResults":0,"truncated":true}})");
}

TEST(StreamEvent, SendPassesOnTheChannelError) {
    // The log built with 0 refuses the send, and its error text comes back unchanged as the send's
    // error.
    test_support::MessageLog ok, broken(0);
    EXPECT_TRUE(send_stream_event(ok, CompletedEvent{}).has_value());
    EXPECT_EQ(ok.messages().size(), 1u);
    auto failed = send_stream_event(broken, CompletedEvent{});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "channel closed");
}

}  // namespace
}  // namespace kelvo::streaming
