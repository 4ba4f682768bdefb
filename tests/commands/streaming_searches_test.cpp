/*
 * Drives the streaming search commands through the dispatcher with a recording channel and
 * responder, and checks the process-wide run-id values from streaming/run_ids.h. StreamRun starts
 * a call and notes how many messages were sent when the answer arrived, which shows whether
 * completed came before the answer. SlowTree is deep enough that a cancel or a newer run issued
 * from the first message lands while the search is still going. Channel hooks run on the sending
 * thread. Tests read and reset CURRENT_RUN_ID and CANCEL_RUN_ID, so each run must end before they
 * are checked.
 */
#include "commands/streaming_searches.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "commands/recording.h"
#include "streaming/run_ids.h"
#include "support/temp_tree.h"

namespace kelvo::test {
namespace {

using nlohmann::json;

// No filters, so every folder and file is a match, as the three entries counted below show.
const json EMPTY_QUERY = {{"filters", json::array()}};
// The single message a run with nothing to scan sends.
const json COMPLETED_EMPTY = {
    {"event", "completed"},
    {"data", {{"scannedFolders", 0}, {"totalResults", 0}, {"truncated", false}}}};

// update lets extra add or override keys, such as runId, limit or tuning fields.
json streaming_args(std::vector<std::string> roots, json extra = json::object()) {
    json args{{"query", EMPTY_QUERY}, {"roots", std::move(roots)}, {"onEvent", CHANNEL_REFERENCE}};
    args.update(extra);
    return args;
}

// A run over this tree takes over a thousand rounds (one per level of the chain), and its
// first message goes out after a few rounds (the wide level fills the flusher's batch), so
// whatever a test does on that message happens long before the run could end by itself.
struct SlowTree {
    static constexpr int WIDE = 130;
    static constexpr int DEEP = 1000;
    // The root, each wide folder and each chain link: 1 + 130 + 1000 = 1131.
    static constexpr int FOLDERS = 1 + WIDE + DEEP;

    TempTree tree;
    SlowTree() {
        for (int i = 0; i < WIDE; ++i) tree.dir("w" + std::to_string(i));
        // Level by level through descriptors: a path-based walk would resolve the whole chain
        // again for every level.
        int parent = ::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Each step makes c inside the previous c and moves down, closing the parent so only one
        // descriptor stays open.
        for (int i = 0; i < DEEP; ++i) {
            ::mkdirat(parent, "c", 0755);
            const int child = ::openat(parent, "c", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(parent);
            parent = child;
        }
        ::close(parent);
    }
};

struct StreamRun {
    // Each run has its own channel, so messages of overlapping runs never mix.
    std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();
    std::shared_ptr<RecordingResponder> responder;
    std::atomic<std::size_t> messages_at_answer{0};

    void start(const std::string& command, json args) {
        // The count is taken just before the answer is stored. If it equals the final total, no
        // message was sent after the answer.
        CallOutcome outcome = start_call(command, std::move(args), channel, [this] {
            messages_at_answer = channel->messages().size();
        });
        ASSERT_TRUE(outcome.handled);
        responder = outcome.responder;
    }
    Answer wait() { return responder->wait(); }
    // The last message, which every run is expected to end with as its completed event.
    json completed() const { return channel->messages().back(); }
};

// Every message but the last must be progress, and the last must be completed.
void expect_completed_last(const std::vector<json>& messages) {
    ASSERT_FALSE(messages.empty());
    for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
        EXPECT_EQ(messages[i]["event"], "progress") << i;
    }
    EXPECT_EQ(messages.back()["event"], "completed");
}

TEST(StreamingCommands, MatchesTravelInMessagesAndCompletedComesBeforeTheAnswer) {
    TempTree tree;
    tree.file("a.txt");
    tree.file("sub/b.txt");
    StreamRun run;
    run.start("search_streaming", streaming_args({tree.root()}));
    EXPECT_EQ(run.wait(), ok("null"));

    const std::vector<json> messages = run.channel->messages();
    expect_completed_last(messages);
    EXPECT_EQ(run.messages_at_answer, messages.size());
    std::size_t entries = 0;
    for (const json& m : messages) {
        if (m["event"] == "progress") entries += m["data"]["entries"].size();
    }
    EXPECT_EQ(entries, 3u);  // sub, a.txt, b.txt
    // Two scanned folders: the root and sub.
    EXPECT_EQ(messages.back()["data"],
              json({{"scannedFolders", 2}, {"totalResults", 3}, {"truncated", false}}));
}

TEST(StreamingCommands, WithProgressCollectsMatchesIntoTheAnswer) {
    TempTree tree;
    tree.file("a.txt");
    tree.file("sub/b.txt");
    StreamRun run;
    run.start("search_with_progress", streaming_args({tree.root()}));
    const Answer answer = run.wait();
    ASSERT_TRUE(answer.ok) << answer;
    // search_with_progress collects the three entries into its answer instead of sending them.
    EXPECT_EQ(json::parse(answer.text).size(), 3u);

    const std::vector<json> messages = run.channel->messages();
    expect_completed_last(messages);
    EXPECT_EQ(run.messages_at_answer, messages.size());
    for (const json& m : messages) {
        if (m["event"] == "progress") {
            // Matches go into the answer, so progress messages carry an empty entries list.
            EXPECT_EQ(m["data"]["entries"], json::array());
        }
    }
}

TEST(StreamingCommands, LimitStopsTheRunTruncated) {
    TempTree tree;
    for (const char* name : {"a", "b", "c", "d", "e", "sub/f"}) tree.file(name);
    // Six files with a limit of 2: the run stops at two results and marks completed as truncated.
    json args = streaming_args({tree.root()}, {{"limit", 2}});
    args["query"]["filters"] = {{{"type", "file_only"}}};
    StreamRun run;
    run.start("search_with_progress", args);
    EXPECT_EQ(json::parse(run.wait().text).size(), 2u);
    EXPECT_EQ(run.completed()["data"]["totalResults"], 2);
    EXPECT_EQ(run.completed()["data"]["truncated"], true);
}

TEST(StreamingCommands, NoRootsOrRunIdZeroSendOnlyAnEmptyCompleted) {
    TempTree tree;
    tree.file("a.txt");
    struct Case {
        std::string command;
        json args;
        std::string answer;
    };
    // An empty root list and runId 0 both end before any scan. Each sends one empty completed and
    // answers null or an empty list, depending on the command.
    for (const Case& c :
         {Case{"search_streaming", streaming_args({}), "null"},
          Case{"search_with_progress", streaming_args({}), "[]"},
          Case{"search_streaming", streaming_args({tree.root()}, {{"runId", 0}}), "null"},
          Case{"search_with_progress", streaming_args({tree.root()}, {{"runId", 0}}), "[]"}}) {
        StreamRun run;
        run.start(c.command, c.args);
        EXPECT_EQ(run.wait(), ok(c.answer)) << c.args;
        EXPECT_EQ(run.channel->messages(), std::vector<json>{COMPLETED_EMPTY}) << c.args;
    }
}

TEST(StreamingCommands, IgnoredTuningArgumentsChangeNothing) {
    TempTree tree;
    tree.file("a.txt");
    StreamRun run;
    // Out-of-range and zero tuning values are accepted and leave the one-file result unchanged.
    run.start("search_streaming",
              streaming_args({tree.root()},
                             {{"threadLimit", 1000}, {"folderBatchSize", 0}, {"debounceMs", 5}}));
    EXPECT_EQ(run.wait(), ok("null"));
    EXPECT_EQ(run.completed()["data"]["totalResults"], 1);
}

TEST(RunIdCommands, OnlyRunsWithoutAnIdDrawFromTheCounter) {
    TempTree tree;
    // RUN_COUNTER is shared by the whole process, so the test measures its change rather than a
    // fixed value.
    const std::uint64_t before = streaming::RUN_COUNTER;
    for (int i = 0; i < 3; ++i) {
        StreamRun run;
        run.start("search_streaming", streaming_args({tree.root()}));
        run.wait();
    }
    EXPECT_EQ(streaming::RUN_COUNTER, before + 3);

    StreamRun given;
    // An explicit runId takes no number from the counter, and CURRENT_RUN_ID is back to 0 once the
    // run ends.
    given.start("search_streaming", streaming_args({tree.root()}, {{"runId", 40}}));
    given.wait();
    EXPECT_EQ(streaming::RUN_COUNTER, before + 3);
    EXPECT_EQ(streaming::CURRENT_RUN_ID, 0u);
}

// Cancels the run from its first message, on the sending thread.
void cancel_on_first_message(StreamRun& run, json cancel_args) {
    // count == 1 fires only once. The nested cancel goes through the dispatcher and waits for its
    // own answer while the search thread sits in send.
    run.channel->on_send = [cancel_args](std::size_t count) {
        if (count == 1) {
            EXPECT_EQ(call("cancel_search", cancel_args), ok("null"));
        }
    };
}

TEST(RunIdCommands, CancelStopsTheRunWhichStillCompletes) {
    SlowTree slow;
    // Cancelling by the run's id and with no id both stop the run. It still answers null and sends
    // a completed that is not truncated, with fewer folders than the tree holds, and both marks
    // end at 0.
    for (const json& cancel_args : {json{{"runId", 77}}, json::object()}) {
        StreamRun run;
        cancel_on_first_message(run, cancel_args);
        run.start("search_streaming", streaming_args({slow.tree.root()}, {{"runId", 77}}));
        EXPECT_EQ(run.wait(), ok("null")) << cancel_args;

        const json done = run.completed();
        EXPECT_EQ(done["event"], "completed");
        EXPECT_EQ(done["data"]["truncated"], false);
        EXPECT_LT(done["data"]["scannedFolders"].get<int>(), SlowTree::FOLDERS) << cancel_args;
        EXPECT_EQ(streaming::CURRENT_RUN_ID, 0u);
        EXPECT_EQ(streaming::CANCEL_RUN_ID, 0u);
    }
}

TEST(RunIdCommands, ANewerRunSupersedesTheOlder) {
    SlowTree slow;
    StreamRun older;
    StreamRun newer;
    // The newer run starts inside the older run's first send, so the two overlap and the older one
    // ends early.
    older.channel->on_send = [&](std::size_t count) {
        if (count == 1)
            newer.start("search_with_progress",
                        streaming_args({slow.tree.root()}, {{"runId", 501}}));
    };
    older.start("search_with_progress", streaming_args({slow.tree.root()}, {{"runId", 500}}));
    const Answer older_answer = older.wait();
    ASSERT_TRUE(older_answer.ok) << older_answer;
    EXPECT_EQ(older.completed()["data"]["truncated"], false);
    EXPECT_LT(older.completed()["data"]["scannedFolders"].get<int>(), SlowTree::FOLDERS);
    // Even when cut short, the collected answer holds as many entries as completed reports.
    EXPECT_EQ(json::parse(older_answer.text).size(),
              older.completed()["data"]["totalResults"].get<std::size_t>());

    // Set only if the older run's hook fired.
    ASSERT_TRUE(newer.responder);
    EXPECT_TRUE(newer.wait().ok);
    // The newer run is not cut short and scans all 1131 folders.
    EXPECT_EQ(newer.completed()["data"]["scannedFolders"], SlowTree::FOLDERS);
    EXPECT_EQ(streaming::CURRENT_RUN_ID, 0u);
}

TEST(RunIdCommands, ACancelForAnEndedRunLeavesTheCurrentRunGoing) {
    TempTree tree;
    tree.file("a.txt");
    StreamRun run;
    run.channel->on_send = [](std::size_t count) {
        if (count == 1) {
            // A cancel for an id no run carries does not stop run 9.
            EXPECT_EQ(call("cancel_search", json{{"runId", 12345}}), ok("null"));
        }
    };
    run.start("search_streaming", streaming_args({tree.root()}, {{"runId", 9}}));
    EXPECT_EQ(run.wait(), ok("null"));
    EXPECT_EQ(run.completed()["data"]["totalResults"], 1);
    // The stray mark stays until the next run starts.
    EXPECT_EQ(streaming::CANCEL_RUN_ID, 12345u);
    // Cleared so that later tests start from 0.
    streaming::CANCEL_RUN_ID = 0;
}

class ClosedChannel final : public streaming::Channel {
  public:
    // Refuses every send with the text page gone.
    std::expected<void, std::string> send(std::string) override {
        return std::unexpected("page gone");
    }
};

// A search that fails (here its one "completed" cannot be sent) leaves no mark of its run.
TEST(RunIdCommands, AFailedSearchStillClearsItsMarks) {
    for (const bool collect : {false, true}) {
        // The returned id is also set as the cancel mark, so the task must clear both values even
        // when it fails.
        const std::uint64_t id = streaming::start_run(91);
        streaming::CANCEL_RUN_ID = id;
        // With no roots the only message is completed, which ClosedChannel refuses.
        streaming::StreamingSearchJob job{.filters = {},
                                          .roots = {},
                                          .channel = std::make_shared<ClosedChannel>(),
                                          .run_id = id,
                                          .limit = 10,
                                          .threads = 2,
                                          .folders_per_round = 8};
        // The blocking tasks are called directly, so the channel's error text comes back as their
        // result.
        const std::string error =
            collect ? commands::search_with_progress_blocking_task(std::move(job)).error()
                    : commands::search_streaming_blocking_task(std::move(job)).error();
        EXPECT_EQ(error, "page gone") << collect;
        EXPECT_EQ(streaming::CURRENT_RUN_ID, 0u) << collect;
        EXPECT_EQ(streaming::CANCEL_RUN_ID, 0u) << collect;
    }
}

}  // namespace
}  // namespace kelvo::test
