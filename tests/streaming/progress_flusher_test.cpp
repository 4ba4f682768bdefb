/*
 * Tests the progress stream: flush_progress splits pending started folders, finished folders and
 * matches into progress messages on a Channel; ProgressBatcher holds reports until a size limit or
 * the flush interval calls for a message; and progress_flusher drains a StreamEventQueue on its
 * own thread. MessageLog records every sent message and can fail sends. shapes reduces each
 * message to its counts, so sequences compare as plain values. The Batcher tests pass explicit
 * times from t0, and their expectations show an interval of 300 ms.
 */
#include "streaming/progress_flusher.h"

#include <gtest/gtest.h>

#include <thread>

#include "message_log.h"

namespace kelvo::streaming {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Matches named f0, f1, ... in /t, each as large as its number, written at the epoch.
search::MatchRecords matches(std::size_t n) {
    search::MatchRecords out;
    for (std::size_t i = 0; i < n; ++i) {
        platform::Metadata m;
        m.size = i;
        m.last_write_time = platform::UNIX_EPOCH_TICKS;
        out.add("/t/f" + std::to_string(i), m);
    }
    return out;
}

std::vector<std::string> paths(std::size_t n, std::string_view prefix) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(std::string(prefix) + std::to_string(i));
    return out;
}

// Builds a report with the given numbers of started paths, finished paths and matches, plus the
// running counts that each message carries.
ProgressEvent report(std::size_t started, std::size_t finished, std::size_t found,
                     std::uint64_t scanned = 0, std::uint64_t total = 0) {
    ProgressEvent e;
    e.started_folders = paths(started, "/s");
    e.finished_folders = paths(finished, "/f");
    e.entries = matches(found);
    e.scanned_folders = scanned;
    e.total_results = total;
    return e;
}

TimedEvent now(StreamEvent event) {
    return {std::move(event), std::chrono::steady_clock::now()};
}

// Number of started, finished and entries of each message, and its counts.
struct Shape {
    std::size_t started, finished, entries;
    std::uint64_t scanned, total;
    bool operator==(const Shape&) const = default;
};

// Also checks that every message is a progress event.
std::vector<Shape> shapes(const test_support::MessageLog& channel) {
    std::vector<Shape> out;
    for (const json& m : channel.parsed()) {
        EXPECT_EQ(m["event"], "progress");
        const json& d = m["data"];
        out.push_back({d["startedFolders"].size(), d["finishedFolders"].size(), d["entries"].size(),
                       d["scannedFolders"].get<std::uint64_t>(),
                       d["totalResults"].get<std::uint64_t>()});
    }
    return out;
}

TEST(FlushProgress, SplitsMatchesIntoMessagesOfAtMost256) {
    struct Case {
        std::size_t matches;
        std::vector<std::size_t> per_message;
    };
    // 256 matches per message: 600 = 256 + 256 + 88 and 257 = 256 + 1, while 0 still sends one
    // message carrying the folders and counts.
    for (const Case& c :
         std::vector<Case>{{600, {256, 256, 88}}, {256, {256}}, {257, {256, 1}}, {0, {0}}}) {
        test_support::MessageLog channel;
        auto started = paths(3, "/s");
        auto finished = paths(2, "/f");
        auto found = matches(c.matches);
        // The counts 7 and 9 go on every message, but the folder paths go only in the first.
        ASSERT_TRUE(flush_progress(channel, started, finished, found, 7, 9));
        std::vector<Shape> expected;
        for (std::size_t i = 0; i < c.per_message.size(); ++i) {
            expected.push_back({i == 0 ? 3u : 0u, i == 0 ? 2u : 0u, c.per_message[i], 7, 9});
        }
        EXPECT_EQ(shapes(channel), expected) << c.matches;
        // flush_progress empties its inputs once they are sent.
        EXPECT_TRUE(started.empty() && finished.empty() && found.empty());
    }
}

// Down a deep tree a few paths are megabytes: they go on over further messages of about a
// megabyte each, started before finished before the matches, none of them left out.
TEST(FlushProgress, SplitsLongTextOverMessagesOfAboutAMegabyte) {
    // Two of these paths together exceed PROGRESS_BATCH_BYTES, so each started path goes alone.
    // The second finished path shares a message with the first 256 matches, the other 44 of 300
    // fill the next, and the path of PROGRESS_BATCH_BYTES bytes goes last, alone: 256 + 44 + 1 =
    // 301.
    const std::string half = "/" + std::string(PROGRESS_BATCH_BYTES / 2, 'd');
    test_support::MessageLog channel;
    std::vector<std::string> started{half + "1", half + "2", half + "3"};
    std::vector<std::string> finished{half + "1", half + "2"};
    auto found = matches(300);
    platform::Metadata huge;
    found.add("/" + std::string(PROGRESS_BATCH_BYTES, 'm'), huge);
    ASSERT_TRUE(flush_progress(channel, started, finished, found, 7, 9));
    EXPECT_EQ(shapes(channel), (std::vector<Shape>{{1, 0, 0, 7, 9},
                                                   {1, 0, 0, 7, 9},
                                                   {1, 0, 0, 7, 9},
                                                   {0, 1, 0, 7, 9},
                                                   {0, 1, 256, 7, 9},
                                                   {0, 0, 44, 7, 9},
                                                   {0, 0, 1, 7, 9}}));
    std::vector<std::string> order;
    for (const json& m : channel.parsed()) {
        for (const auto& p : m["data"]["startedFolders"])
            order.push_back("s" + p.get<std::string>().substr(half.size()));
        for (const auto& p : m["data"]["finishedFolders"])
            order.push_back("f" + p.get<std::string>().substr(half.size()));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"s1", "s2", "s3", "f1", "f2"}));
}

TEST(FlushProgress, KeepsMatchOrderAcrossMessages) {
    test_support::MessageLog channel;
    std::vector<std::string> none;
    auto found = matches(300);
    ASSERT_TRUE(flush_progress(channel, none, none, found, 0, 0));
    const auto msgs = channel.parsed();
    EXPECT_EQ(msgs[0]["data"]["entries"][0]["name"], "f0");
    // Entry 43 of the second message is match 256 + 43 = 299.
    EXPECT_EQ(msgs[1]["data"]["entries"][0]["name"], "f256");
    EXPECT_EQ(msgs[1]["data"]["entries"][43]["name"], "f299");
}

TEST(FlushProgress, StopsAtTheFirstFailedSend) {
    // Fails every send after the first, so only one of the three messages for 600 matches is kept
    // and the channel's error text comes back.
    test_support::MessageLog channel(1);
    std::vector<std::string> none;
    auto found = matches(600);
    auto outcome = flush_progress(channel, none, none, found, 0, 0);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "channel closed");
    EXPECT_EQ(channel.messages().size(), 1u);
}

class Batcher : public ::testing::Test {
  protected:
    const SteadyTime t0{};
    test_support::MessageLog channel;
    // The interval starts at t0, and later times are passed explicitly, so no case depends on the
    // clock.
    ProgressBatcher batcher{channel, PROGRESS_FLUSH_INTERVAL, t0};
};

TEST_F(Batcher, PassesOnAtOnceAt256FolderPathsOr256MatchesOrAMegabyte) {
    // 200 started plus 56 finished is 256 folder paths, enough for an immediate message.
    ASSERT_TRUE(batcher.on_progress(report(200, 56, 0), t0 + 10ms));
    EXPECT_EQ(shapes(channel), (std::vector<Shape>{{200, 56, 0, 0, 0}}));
    ASSERT_TRUE(batcher.on_progress(report(0, 0, 256), t0 + 20ms));
    EXPECT_EQ(channel.messages().size(), 2u);
    ProgressEvent long_paths;
    // Two paths of half PROGRESS_BATCH_BYTES reach the byte limit without reaching either count
    // limit.
    long_paths.started_folders = {std::string(PROGRESS_BATCH_BYTES / 2, 'd')};
    long_paths.finished_folders = long_paths.started_folders;
    ASSERT_TRUE(batcher.on_progress(std::move(long_paths), t0 + 30ms));
    EXPECT_EQ(channel.messages().size(), 3u);
}

TEST_F(Batcher, BelowTheLimitsWaitsForTheInterval) {
    // 255 paths and 255 matches stay one below each limit, and 299 ms is still inside the
    // interval.
    ASSERT_TRUE(batcher.on_progress(report(200, 55, 255, 1, 2), t0 + 10ms));
    ASSERT_TRUE(batcher.on_progress(report(0, 0, 0, 3, 4), t0 + 299ms));
    EXPECT_TRUE(channel.messages().empty());
    ASSERT_TRUE(batcher.on_progress(report(1, 0, 0, 5, 6), t0 + 300ms));
    // The single message merges all three reports and carries the latest counts, 5 and 6.
    EXPECT_EQ(shapes(channel), (std::vector<Shape>{{201, 55, 255, 5, 6}}));
}

TEST_F(Batcher, QuietIntervalFlushesOnlyWhatIsPending) {
    // Nothing is pending, so a quiet interval sends nothing.
    ASSERT_TRUE(batcher.on_quiet(t0 + 300ms));
    EXPECT_TRUE(channel.messages().empty());
    ASSERT_TRUE(
        batcher.on_progress(report(1, 0, 0, 0, 0), t0 + 350ms));  // flushes: 350 ms since t0
    ASSERT_TRUE(batcher.on_progress(report(0, 1, 0, 1, 0), t0 + 400ms));
    // 300 ms after the 400 ms report, the pending finished folder goes out with that report's
    // counts.
    ASSERT_TRUE(batcher.on_quiet(t0 + 700ms));
    EXPECT_EQ(shapes(channel), (std::vector<Shape>{{1, 0, 0, 0, 0}, {0, 1, 0, 1, 0}}));
}

// A report judged late, by the time it was handed over: what was pending an interval before it
// went out on its own first, with its own counts, as a flusher woken for every report sends it.
TEST_F(Batcher, ReportAfterAQuietIntervalFollowsTheQuietFlush) {
    ASSERT_TRUE(batcher.on_progress(report(1, 0, 0, 1, 0), t0 + 10ms));
    // By 400 ms the 10 ms report has waited longer than the interval, so it goes out alone with
    // its own counts. The new report then waits its own interval, until 700 ms.
    ASSERT_TRUE(batcher.on_progress(report(0, 1, 0, 2, 0), t0 + 400ms));
    EXPECT_EQ(shapes(channel), (std::vector<Shape>{{1, 0, 0, 1, 0}}));
    ASSERT_TRUE(batcher.on_quiet(t0 + 699ms));
    EXPECT_EQ(channel.messages().size(), 1u);
    ASSERT_TRUE(batcher.on_quiet(t0 + 700ms));
    EXPECT_EQ(shapes(channel), (std::vector<Shape>{{1, 0, 0, 1, 0}, {0, 1, 0, 2, 0}}));
}

TEST_F(Batcher, HeartbeatGoesOutOnlyAfterTheInterval) {
    // A report with only counts is a heartbeat, and at 100 ms nothing is sent.
    ASSERT_TRUE(batcher.on_progress(report(0, 0, 0, 4, 1), t0 + 100ms));
    EXPECT_TRUE(channel.messages().empty());
    ASSERT_TRUE(batcher.on_quiet(t0 + 200ms));  // nothing pending: counts alone wait
    EXPECT_TRUE(channel.messages().empty());
    // The interval has now passed since t0, so the counts go out alone.
    ASSERT_TRUE(batcher.on_progress(report(0, 0, 0, 5, 2), t0 + 300ms));
    EXPECT_EQ(shapes(channel), (std::vector<Shape>{{0, 0, 0, 5, 2}}));
}

TEST_F(Batcher, CompletedFlushesPendingWithItsOwnCounts) {
    ASSERT_TRUE(batcher.on_progress(report(0, 0, 10, 1, 10), t0 + 50ms));
    // The 10 pending matches go out first but carry the completed event's counts, scanned 4 rather
    // than 1, and the completed message follows.
    ASSERT_TRUE(batcher.on_completed(CompletedEvent{4, 10, false}, t0 + 60ms));
    const auto msgs = channel.parsed();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0]["data"]["entries"].size(), 10u);
    EXPECT_EQ(msgs[0]["data"]["scannedFolders"], 4);
    EXPECT_EQ(msgs[1], json::parse(R"({"event":"completed","data":{"scannedFolders":4,)"
                                   R"("totalResults":10,"truncated":false}})"));
}

TEST(ProgressFlusherThread, SendsReportsThenCompletedInOrder) {
    auto channel = std::make_shared<test_support::MessageLog>();
    // make returns a connected pair. The receiver moves into the flusher thread, which returns
    // after the completed event.
    auto [sender, receiver] = StreamEventQueue::make();
    std::expected<void, std::string> outcome;
    std::thread flusher([&, rx = std::move(receiver)]() mutable {
        outcome = progress_flusher(std::move(rx), PROGRESS_FLUSH_INTERVAL, channel);
    });
    ASSERT_TRUE(sender.send(now(report(0, 0, 300, 0, 300))));
    // Wake::later does not wake the flusher, but the completed event still flushes this report
    // first, so all 302 matches arrive before completed.
    ASSERT_TRUE(sender.send(now(report(1, 1, 2, 1, 302)), Wake::later));
    ASSERT_TRUE(sender.send(now(CompletedEvent{1, 302, false})));
    flusher.join();
    ASSERT_TRUE(outcome);
    std::size_t entries = 0;
    const auto msgs = channel->parsed();
    // Sums entries over every message except the last, which is the completed one.
    for (std::size_t i = 0; i + 1 < msgs.size(); ++i) entries += msgs[i]["data"]["entries"].size();
    EXPECT_EQ(entries, 302u);
    EXPECT_EQ(msgs.back()["event"], "completed");
}

// The run does not wake the flusher for a report that waits anyway; the flusher's own timer
// still passes it on an interval after it came.
TEST(ProgressFlusherThread, ReportLeftWithoutWakingGoesOutAfterTheInterval) {
    auto channel = std::make_shared<test_support::MessageLog>();
    auto [sender, receiver] = StreamEventQueue::make();
    std::expected<void, std::string> outcome;
    std::thread flusher([&, rx = std::move(receiver)]() mutable {
        outcome = progress_flusher(std::move(rx), PROGRESS_FLUSH_INTERVAL, channel);
    });
    ASSERT_TRUE(sender.send(now(report(1, 0, 3, 0, 3)), Wake::later));
    // Polls for up to 5 seconds while the flusher's own timer sends the report.
    for (int i = 0; i < 500 && channel->messages().empty(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(shapes(*channel), (std::vector<Shape>{{1, 0, 3, 0, 3}}));
    ASSERT_TRUE(sender.send(now(CompletedEvent{1, 3, false})));
    flusher.join();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(channel->messages().size(), 2u);
}

TEST(ProgressFlusherThread, RunGoneFlushesPendingWithoutCompleted) {
    auto channel = std::make_shared<test_support::MessageLog>();
    auto [sender, receiver] = StreamEventQueue::make();
    ASSERT_TRUE(sender.send(now(report(1, 0, 3, 0, 3))));
    { auto gone = std::move(sender); }
    ASSERT_TRUE(progress_flusher(std::move(receiver), PROGRESS_FLUSH_INTERVAL, channel));
    EXPECT_EQ(shapes(*channel), (std::vector<Shape>{{1, 0, 3, 0, 3}}));
}

TEST(ProgressFlusherThread, FailedSendEndsItAndClosesTheQueue) {
    // Every send fails. 256 matches force an immediate send, so the flusher returns the error and
    // closes the queue; the next send is refused and nothing is recorded.
    auto channel = std::make_shared<test_support::MessageLog>(0);
    auto [sender, receiver] = StreamEventQueue::make();
    ASSERT_TRUE(sender.send(now(report(0, 0, 256))));
    auto outcome = progress_flusher(std::move(receiver), PROGRESS_FLUSH_INTERVAL, channel);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "channel closed");
    EXPECT_FALSE(sender.send(now(CompletedEvent{})));
    EXPECT_TRUE(channel->messages().empty());
}

}  // namespace
}  // namespace kelvo::streaming
