/*
 * Runs run_streaming_search end to end over temporary trees and checks what the page receives
 * through a MessageLog channel. Each test goes through run(): it opens a RunScope for the run id,
 * builds the search options from a RunArgs, and folds the channel's parsed messages into a Seen
 * summary. Step and flusher hooks wrap scan_stream_folder and progress_flusher to inject cancels,
 * latches, sleeps or stalls at chosen folders. The tests cover coverage at several thread counts,
 * a busy pool, large rounds, batch collection, root deduplication, limits, stops, channel
 * failures, back-pressure, heartbeats, linked roots and the slow-round line.
 */
#include "streaming/walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <latch>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "message_log.h"
#include "streaming/run_ids.h"
#include "search/pool.h"
#include "streaming/slow_round.h"
#include "support/busy_workers.h"
#include "support/temp_tree.h"

namespace kelvo::streaming {
namespace {

using nlohmann::json;
using search::Filter;
using test_support::MessageLog;

// What the page saw of one run.
struct Seen {
    // Paths are concatenated across messages in the order they arrived, and duplicates are kept so
    // that a folder or entry reported twice shows up.
    std::vector<std::string> started, finished, entries;
    // Counts every message that isn't completed, heartbeats with no folders or entries included.
    std::size_t progress_messages = 0;
    json completed;  // null when no "completed" came
};

// Any message whose event isn't completed is treated as progress. A message arriving after
// completed fails the expectation, because completed must be the last.
Seen seen(const MessageLog& channel) {
    Seen s;
    for (const json& m : channel.parsed()) {
        EXPECT_TRUE(s.completed.is_null()) << "a message after \"completed\"";
        const json& d = m["data"];
        if (m["event"] == "completed") {
            s.completed = d;
            continue;
        }
        ++s.progress_messages;
        for (const auto& p : d["startedFolders"]) s.started.push_back(p);
        for (const auto& p : d["finishedFolders"]) s.finished.push_back(p);
        for (const auto& e : d["entries"]) s.entries.push_back(e["path"]);
    }
    return s;
}

// nlohmann json objects compare by key and value, so the order of keys in the sent message does
// not matter here.
json completed(std::uint64_t scanned, std::uint64_t total, bool truncated) {
    return {{"scannedFolders", scanned}, {"totalResults", total}, {"truncated", truncated}};
}

// Defaults are no filters, a limit of 10000, four threads, eight folders a round, entries emitted,
// run id 77, and the real step and flusher. The setters return *this so they chain after run_args.
struct RunArgs {
    std::vector<Filter> filters;
    std::vector<std::string> roots;
    std::uint64_t limit = 10000;
    std::size_t threads = 4;
    std::size_t folders_per_round = 8;
    RunMode mode = RunMode::emit_entries;
    std::uint64_t run_id = 77;
    // Tests replace this with lambdas that call scan_stream_folder and add a side effect before or
    // after it.
    FolderStep step = scan_stream_folder;
    FlusherBody flusher = progress_flusher;

    RunArgs& with_limit(std::uint64_t n) {
        limit = n;
        return *this;
    }
    RunArgs& with_threads(std::size_t n) {
        threads = n;
        return *this;
    }
    RunArgs& with_run_id(std::uint64_t id) {
        run_id = id;
        return *this;
    }
    RunArgs& collecting() {
        mode = RunMode::collect_results;
        return *this;
    }
};

RunArgs run_args(std::vector<std::string> roots, std::vector<Filter> filters = {}) {
    RunArgs r;
    r.roots = std::move(roots);
    r.filters = std::move(filters);
    return r;
}

struct Outcome {
    std::expected<search::MatchRecords, std::string> answer;
    Seen page;
};

// The search gets the scope's id, which stays 77 when 77 is given, as the slow-round line later
// shows.
Outcome run(RunArgs r, std::shared_ptr<MessageLog> channel = std::make_shared<MessageLog>()) {
    const RunScope scope(r.run_id);
    auto answer = run_streaming_search(
        {
            .filters = r.filters,
            .roots = r.roots,
            .channel = channel,
            .run_id = scope.id(),
            .limit = r.limit,
            .threads = r.threads,
            .folders_per_round = r.folders_per_round,
        },
        r.mode, {.step = r.step, .flusher = r.flusher});
    // The channel is read only after the search has returned, so Seen includes everything sent,
    // even by a flusher that later failed.
    return {std::move(answer), seen(*channel)};
}

// A tree with big and small folders, and everything it holds.
struct Fixture {
    test::TempTree tree;
    // all_folders includes the root, which is started and finished like any folder. all_entries
    // leaves the root out, since the root is not reported as an entry.
    std::set<std::string> all_entries, all_folders;

    Fixture() {
        all_folders.insert(tree.root());
        for (int d = 0; d < 6; ++d) {
            const std::string dir = "d" + std::to_string(d);
            add_dir(dir);
            // d2 gets 150 files and each other dN gets 5. That gives 13 folders (root, six dN, six
            // inner) and 194 entries (12 folders, 175 files, six deep.txt, top.txt).
            for (int f = 0; f < (d == 2 ? 150 : 5); ++f) add_file(dir + "/f" + std::to_string(f));
            add_dir(dir + "/inner");
            add_file(dir + "/inner/deep.txt");
        }
        add_file("top.txt");
    }
    void add_dir(const std::string& rel) {
        all_entries.insert(tree.dir(rel));
        all_folders.insert(tree.path(rel));
    }
    void add_file(const std::string& rel) { all_entries.insert(tree.file(rel)); }
};

TEST(StreamingSearch, ReportsEveryEntryAndFolderOnceWhateverTheThreadCount) {
    Fixture fx;
    for (std::size_t threads : {2u, 5u, 16u}) {
        const Outcome out = run(run_args({fx.tree.root()}).with_threads(threads));
        ASSERT_TRUE(out.answer) << out.answer.error();
        // In emit_entries mode matches are sent to the page, so the returned collection stays
        // empty.
        EXPECT_TRUE(out.answer->empty());
        const std::set<std::string> entries(out.page.entries.begin(), out.page.entries.end());
        EXPECT_EQ(entries, fx.all_entries);
        // Comparing sizes catches duplicate entries that the set would hide.
        EXPECT_EQ(out.page.entries.size(), fx.all_entries.size());
        std::multiset<std::string> finished(out.page.finished.begin(), out.page.finished.end());
        std::multiset<std::string> started(out.page.started.begin(), out.page.started.end());
        const std::multiset<std::string> folders(fx.all_folders.begin(), fx.all_folders.end());
        // Multisets make a folder started or finished twice fail the check.
        EXPECT_EQ(finished, folders);
        EXPECT_EQ(started, folders);
        // With the fixture, scannedFolders is 13 and totalResults is 194, since no filter means
        // every entry matches.
        EXPECT_EQ(out.page.completed,
                  completed(fx.all_folders.size(), fx.all_entries.size(), false));
    }
}

// A run whose helpers find every worker of its pool busy steps its folders itself, and leaves
// none of them waiting in the pool, holding the run's state, once it has answered.
TEST(StreamingSearch, LeavesNoHelperWaitingInABusyPool) {
    Fixture fx;
    constexpr std::size_t threads = 3;
    auto pool = search::get_thread_pool(threads);
    ASSERT_TRUE(pool);
    // The workers are let go once the run has answered and its waiting helpers are counted.
    const auto [out, waiting] = [&] {
        // The workers stay occupied while busy lives, so waiting_jobs is read while any helper
        // still queued would be counted.
        const test::BusyWorkers busy(**pool);
        Outcome outcome = run(run_args({fx.tree.root()}).with_threads(threads));
        return std::pair{std::move(outcome), (*pool)->waiting_jobs()};
    }();
    ASSERT_TRUE(out.answer);
    EXPECT_EQ(out.page.completed, completed(fx.all_folders.size(), fx.all_entries.size(), false));
    // Zero means helpers that found no free worker left no queued job holding the run's state.
    EXPECT_EQ(waiting, 0u);
}

// A round may take more folders than the queue steps ahead of the rounds.
TEST(StreamingSearch, RoundsLargerThanTheLookaheadLoseNoFolder) {
    test::TempTree tree;
    std::set<std::string> folders{tree.root()};
    for (int d = 0; d < 10; ++d) {
        const std::string dir = "d" + std::to_string(d);
        folders.insert(tree.dir(dir));
        for (int s = 0; s < 30; ++s) folders.insert(tree.dir(dir + "/s" + std::to_string(s)));
    }
    RunArgs r = run_args({tree.root()});
    // 200 folders a round is more than the tree's first levels hold, so a round asks for folders
    // the queue has not yet stepped.
    r.folders_per_round = 200;
    const Outcome out = run(r);
    ASSERT_TRUE(out.answer);
    EXPECT_EQ(std::multiset<std::string>(out.page.started.begin(), out.page.started.end()),
              std::multiset<std::string>(folders.begin(), folders.end()));
    EXPECT_EQ(std::multiset<std::string>(out.page.finished.begin(), out.page.finished.end()),
              std::multiset<std::string>(folders.begin(), folders.end()));
    // 311 folders are scanned (root, 10 dN, 300 sN), and every folder except the root matches as
    // an entry, giving 310 results.
    EXPECT_EQ(out.page.completed, completed(311, 310, false));
}

TEST(StreamingSearch, CollectsInsteadOfSendingInBatchMode) {
    Fixture fx;
    const Outcome out = run(run_args({fx.tree.root()}, {Filter{"extension", "txt", {}, {}},
                                                        Filter{"file_only", {}, {}, {}}})
                                .collecting());
    ASSERT_TRUE(out.answer);
    // collect_results sends no entries; the page gets only completed.
    EXPECT_TRUE(out.page.entries.empty());
    EXPECT_EQ(out.answer->size(), 7u);  // top.txt and six deep.txt
    // In collect mode totalResults counts the collected matches.
    EXPECT_EQ(out.page.completed["totalResults"], 7);
}

TEST(StreamingSearch, QueuesEachFolderTextOnce) {
    test::TempTree tree;
    tree.file("sub/x.txt");
    const std::string sub = tree.path("sub");
    // The child root is already known when its parent lists it; a repeated or padded root
    // is searched once; the same folder spelled differently is searched again.
    const Outcome out = run(run_args({tree.root(), sub, " " + tree.root() + "\t", sub + "/"},
                                     {Filter{"name_contains", "x", {}, {}}}));
    ASSERT_TRUE(out.answer);
    // x.txt comes twice: once under sub, which is searched once although it is both a root and
    // root's child, and once under "sub/", a different text.
    EXPECT_EQ(out.page.entries, (std::vector<std::string>{sub + "/x.txt", sub + "/x.txt"}));
    // sub is started once even though root's listing finds it after it was already queued as a
    // root.
    EXPECT_EQ(std::ranges::count(out.page.started, sub), 1);
    // The folders scanned are root, sub and "sub/"; the trimmed padded root adds none.
    EXPECT_EQ(out.page.completed, completed(3, 2, false));
}

TEST(StreamingSearch, WithoutUsableRootSendsOnlyCompleted) {
    test::TempTree tree;
    const std::string file = tree.file("plain.txt");
    const std::string excluded = tree.dir("skip");
    // A missing path, a file, an excluded folder and a blank root are each dropped, so no folder
    // is ever queued.
    const Outcome out = run(run_args({"/nonexistent/kelvo", file, excluded, "  "},
                                     {Filter{"exclude_path_prefix", excluded, {}, {}}}));
    ASSERT_TRUE(out.answer);
    EXPECT_TRUE(out.answer->empty());
    // Not even an empty progress message is sent before completed.
    EXPECT_EQ(out.page.progress_messages, 0u);
    EXPECT_EQ(out.page.completed, completed(0, 0, false));
}

TEST(StreamingSearch, RunZeroStopsAtOnce) {
    Fixture fx;
    // Run 0 is never active, so the run stops before listing anything but still sends completed
    // with zero counts.
    const Outcome out = run(run_args({fx.tree.root()}).with_run_id(0));
    ASSERT_TRUE(out.answer);
    EXPECT_EQ(out.page.progress_messages, 0u);
    EXPECT_EQ(out.page.completed, completed(0, 0, false));
}

TEST(StreamingSearch, LimitTruncatesOnlyWhenFoldersRemain) {
    test::TempTree tree;
    for (int i = 0; i < 3; ++i) tree.file("a/" + std::to_string(i) + ".txt");
    for (int i = 0; i < 4; ++i) tree.file("b/" + std::to_string(i) + ".txt");
    tree.dir("a/more");
    const std::vector<Filter> txt{Filter{"extension", "txt", {}, {}},
                                  Filter{"file_only", {}, {}, {}}};

    // Root, a and b are scanned (3 folders) and hold 7 txt files. The cut at 5 leaves a/more
    // queued, so the result is truncated.
    const Outcome cut = run(run_args({tree.root()}, txt).with_limit(5));
    ASSERT_TRUE(cut.answer);
    EXPECT_EQ(cut.page.entries.size(), 5u);
    EXPECT_EQ(cut.page.completed["totalResults"], 5);
    EXPECT_EQ(cut.page.completed["truncated"], true);  // a/more is still queued
    EXPECT_EQ(cut.page.completed["scannedFolders"], 3);

    // b alone holds exactly 4 matches and nothing is left queued, so reaching the limit is not
    // truncation.
    const Outcome exact = run(run_args({tree.path("b")}, txt).with_limit(4));
    ASSERT_TRUE(exact.answer);
    EXPECT_EQ(exact.page.completed, completed(1, 4, false));

    // With limit 0 nothing is scanned, but the root is still queued, so truncated is true.
    const Outcome none = run(run_args({tree.root()}, txt).with_limit(0));
    EXPECT_EQ(none.page.completed, completed(0, 0, true));
}

TEST(StreamingSearch, StopDuringARoundDropsThatRound) {
    test::TempTree tree;
    tree.file("one.txt");
    tree.file("sub/two.txt");
    const std::string sub = tree.path("sub");
    RunArgs r = run_args({tree.root()});
    r.step = [&](FolderTask task, const search::CompiledFilters& f, std::uint64_t id,
                 ListingHold hold, const search::MountRoots& mounts, BatchBoard* board) {
        FolderScan scan = scan_stream_folder(std::move(task), f, id, hold, mounts, board);
        if (scan.task.path == sub) CANCEL_RUN_ID = id;  // after this folder's step
        return scan;
    };
    const Outcome out = run(r);
    ASSERT_TRUE(out.answer);
    // sub's round is dropped, so its start is never sent, though sub itself arrived as an entry
    // from root's listing.
    EXPECT_EQ(out.page.started, (std::vector<std::string>{tree.root()}));
    EXPECT_EQ(std::set<std::string>(out.page.entries.begin(), out.page.entries.end()),
              (std::set<std::string>{tree.path("one.txt"), sub}));
    // Two results, one.txt and sub, both from root. A stop does not count as truncation.
    EXPECT_EQ(out.page.completed, completed(1, 2, false));
}

TEST(StreamingSearch, FailingPageChannelEndsTheRunWithAnError) {
    test::TempTree tree;
    tree.file("sub/a.txt");
    const std::string sub = tree.path("sub");

    // The flusher fails on its first send and ends while the run is still searching: the
    // run's next hand-over fails, and that is its answer.
    RunArgs gone = run_args({tree.root()});
    // One folder a round puts root and sub in separate rounds, so the failure happens between
    // them.
    gone.folders_per_round = 1;
    std::latch flusher_ended(1);
    gone.flusher = [&](StreamEventQueue::Receiver receiver, std::chrono::nanoseconds interval,
                       std::shared_ptr<Channel> channel, SteadyTime start) {
        auto ended = progress_flusher(std::move(receiver), interval, std::move(channel), start);
        // Counted down only after progress_flusher has returned, that is, once the flusher has
        // ended.
        flusher_ended.count_down();
        return ended;
    };
    gone.step = [&](FolderTask task, const search::CompiledFilters& f, std::uint64_t id,
                    ListingHold hold, const search::MountRoots& mounts, BatchBoard* board) {
        // Listed only once the root's round was handed over, which the flusher fails to send.
        if (task.path == sub) flusher_ended.wait();
        return scan_stream_folder(std::move(task), f, id, hold, mounts, board);
    };
    // A MessageLog built with 0 refuses its first send.
    const Outcome closed = run(gone, std::make_shared<MessageLog>(0));
    ASSERT_FALSE(closed.answer);
    // The answer is the hand-over's own error, not the channel's "channel closed" text.
    EXPECT_EQ(closed.answer.error(), "sending on a closed channel");
    EXPECT_TRUE(closed.page.completed.is_null());

    // Everything was handed over when the flusher failed, on "completed": its text is the
    // answer.
    auto at_completed = std::make_shared<MessageLog>();
    // Only the completed message fails, so every progress message gets through first.
    at_completed->fails_on = [](const std::string& m) {
        return m.starts_with(R"({"event":"completed")");
    };
    const Outcome late = run(run_args({tree.root()}), at_completed);
    ASSERT_FALSE(late.answer);
    EXPECT_EQ(late.answer.error(), "channel closed");
    // Two entries: sub from root's listing and sub/a.txt from sub's.
    EXPECT_EQ(late.page.entries.size(), 2u);
    EXPECT_TRUE(late.page.completed.is_null());

    // With no roots the first send is completed itself, and its failure becomes the answer.
    const Outcome no_root = run(run_args({}), std::make_shared<MessageLog>(0));
    ASSERT_FALSE(no_root.answer);
    EXPECT_EQ(no_root.answer.error(), "channel closed");
}

// Each round waits until the page has room for more; a stop ends the wait, and the run with it.
TEST(StreamingSearch, WaitsForAPageThatIsBehind) {
    test::TempTree tree;
    tree.file("sub/a.txt");
    const std::string sub = tree.path("sub");
    for (const bool stop_while_waiting : {false, true}) {
        RunArgs r = run_args({tree.root()});
        auto channel = std::make_shared<MessageLog>();
        std::atomic<int> asked{0};
        // Room for the first round only, until the page has been asked five times more.
        channel->has_room = [&](std::chrono::milliseconds) {
            const int n = asked++;
            // The first ask lets the first round through, asks 1 to 5 report no room, and from ask
            // 6 on there is room again.
            if (n == 0 || n > 5) return true;
            // The cancel is set on the last ask without room, so the wait sees the stop instead of
            // asking a seventh time.
            if (n == 5 && stop_while_waiting) CANCEL_RUN_ID = r.run_id;
            return false;
        };
        const Outcome out = run(r, channel);
        ASSERT_TRUE(out.answer);
        const std::string what = stop_while_waiting ? "stopped" : "caught up";
        const std::vector<std::string> started = stop_while_waiting
                                                     ? std::vector<std::string>{tree.root()}
                                                     : std::vector<std::string>{tree.root(), sub};
        EXPECT_EQ(out.page.started, started) << what;
        // Stopped: only root is scanned, and sub is its one result. Caught up: both folders are
        // scanned, giving sub and sub/a.txt.
        EXPECT_EQ(out.page.completed,
                  stop_while_waiting ? completed(1, 1, false) : completed(2, 2, false))
            << what;
        // Caught up: asks 0 to 6, seven in all, with ask 6 letting sub's round go. Stopped: six
        // asks, ending at the one that set the cancel.
        EXPECT_EQ(asked, stop_while_waiting ? 6 : 7) << what;
    }
}

// Rounds that only go on reading the same folder send nothing, except a counts-only message
// once a second has passed since the last one.
TEST(StreamingSearch, QuietRoundsSendAHeartbeatOnlyAfterASecond) {
    test::TempTree tree;
    for (int i = 0; i < 200; ++i) tree.file("f" + std::to_string(i));
    for (const bool slow : {false, true}) {
        // The filter matches none of the 200 files, so only folder marks or counts-only messages
        // can be sent.
        RunArgs r = run_args({tree.root()}, {Filter{"name_contains", "zzqqxx", {}, {}}});
        std::atomic<int> steps{0};
        r.step = [&](FolderTask task, const search::CompiledFilters& f, std::uint64_t id,
                     ListingHold hold, const search::MountRoots& mounts, BatchBoard* board) {
            // Only the second step of the run sleeps past a second; in the fast case no step
            // waits.
            if (++steps == 2 && slow) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            return scan_stream_folder(std::move(task), f, id, hold, mounts, board);
        };
        auto channel = std::make_shared<MessageLog>();
        ASSERT_TRUE(run(r, channel).answer);
        std::size_t empty = 0;
        for (const json& m : channel->parsed()) {
            const json& d = m["data"];
            if (m["event"] == "progress" && d["startedFolders"].empty() &&
                d["finishedFolders"].empty() && d["entries"].empty()) {
                ++empty;
            }
        }
        // One counts-only message when a step outlasts a second, and none otherwise.
        EXPECT_EQ(empty, slow ? 1u : 0u) << (slow ? "slow" : "fast");
    }
}

TEST(StreamingSearch, RootThatIsALinkIsSearchedUnderItsOwnPath) {
    test::TempTree tree;
    tree.file("real/a.txt");
    const std::string link = tree.symlink(tree.path("real"), "link");
    const Outcome out = run(run_args({link}));
    ASSERT_TRUE(out.answer);
    // The entry keeps the link's own path rather than the resolved real/a.txt.
    EXPECT_EQ(out.page.entries, (std::vector<std::string>{link + "/a.txt"}));
}

// A folder stepped ahead of its round, on a stalled mount say, makes that round slow even when
// the round finds its step long done.
TEST(StreamingSearch, SlowRoundLineTimesTheRoundsOwnSteps) {
    test::TempTree tree;
    const std::string first = tree.dir("first");
    const std::string stalled = tree.dir("stalled");
    RunArgs r = run_args({first, stalled});
    r.threads = 2;
    // Two threads and one folder a round let stalled be stepped ahead while first's round is still
    // waiting for the stall.
    r.folders_per_round = 1;
    std::atomic<bool> stall_over{false};
    r.step = [&](FolderTask task, const search::CompiledFilters& f, std::uint64_t id,
                 ListingHold hold, const search::MountRoots& mounts, BatchBoard* board) {
        if (task.path == stalled) {
            // The stall itself, not a wait for something: the line reports the step's own time
            // by the clock, so the step must take the threshold at least. Load only lengthens it;
            // everything else in the test waits for `stall_over`.
            std::this_thread::sleep_for(SLOW_ROUND_THRESHOLD);
            stall_over = true;
            stall_over.notify_all();
        } else {
            // The first round ends after the stall, so the second takes the stalled step done.
            stall_over.wait(false);
        }
        return scan_stream_folder(std::move(task), f, id, hold, mounts, board);
    };
    ::testing::internal::CaptureStderr();
    const Outcome out = run(r);
    const std::string written = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(out.answer) << out.answer.error();

    // run_id=77 comes from RunArgs' default id.
    const std::string head = "[search-stream] slow round run_id=77 elapsed_ms=";
    const std::string tail =
        " round_folders=1 queue_after=0 scanned_folders=2 total_results=0 sample=" + stalled + "\n";
    const std::size_t end = written.find(tail);
    ASSERT_NE(end, std::string::npos) << written;
    const std::size_t start = written.rfind(head, end);
    ASSERT_NE(start, std::string::npos) << written;
    // The step slept the threshold, which is_slow_round puts at 1500 ms, so the logged time is at
    // least that, even though the round found the step already done.
    EXPECT_GE(std::stoull(written.substr(start + head.size(), end - start - head.size())), 1500u);
}

TEST(SlowRound, ScanTimeRunsOverTheRoundsStepsLessTheirGaps) {
    using namespace std::chrono_literals;
    using ms = std::chrono::milliseconds;
    struct Case {
        std::vector<std::pair<int, int>> steps;  // began and ended, in ms
        std::optional<ms> scan_time;
    };
    // Scan time is the length of the union of the step intervals, returned only at 1500 ms or
    // more. For example, 0–1000 and 500–1600 merge into 1600, and 2000–2600 plus 0–1000 give
    // 600+1000=1600. Two 700 ms steps sum to 1400, so that case gives nullopt.
    const std::vector<Case> cases{
        {{{0, 1499}}, std::nullopt},
        {{{0, 1500}}, 1500ms},
        {{{0, 1000}, {500, 1600}}, 1600ms},
        {{{100, 200}, {0, 2000}}, 2000ms},
        {{{2000, 2600}, {0, 1000}}, 1600ms},  // the gap between them is no one's scan
        {{{0, 700}, {5000, 5700}}, std::nullopt},
    };
    // Only differences between times matter, so the clock's zero point serves as the base.
    const SteadyTime base{};
    for (const Case& c : cases) {
        std::vector<FolderScan> scans(c.steps.size());
        for (std::size_t i = 0; i < scans.size(); ++i) {
            scans[i].ran = {base + ms(c.steps[i].first), base + ms(c.steps[i].second)};
        }
        const auto time = slow_round_scan_time(scans);
        EXPECT_EQ(time, c.scan_time) << ::testing::PrintToString(c.steps);
    }
}

TEST(SlowRound, LineAndThreshold) {
    using namespace std::chrono_literals;
    // The threshold is inclusive at 1500 ms.
    EXPECT_FALSE(is_slow_round(1499ms));
    EXPECT_TRUE(is_slow_round(1500ms));
    const std::vector<std::string> five{"/a", "/b", "/c", "/d", "/e"};
    // 1500999999 ns is truncated to 1500 ms, and the sample lists only the first three of the five
    // folders, joined by " | ".
    EXPECT_EQ(slow_round_line({3, 1500999999ns, five, 12, 40, 7}),
              "[search-stream] slow round run_id=3 elapsed_ms=1500 round_folders=5 "
              "queue_after=12 scanned_folders=40 total_results=7 sample=/a | /b | /c\n");
    EXPECT_EQ(slow_round_line({3, 2s, {}, 0, 0, 0}),
              "[search-stream] slow round run_id=3 elapsed_ms=2000 round_folders=0 "
              "queue_after=0 scanned_folders=0 total_results=0 sample=<none>\n");
}

}  // namespace
}  // namespace kelvo::streaming
