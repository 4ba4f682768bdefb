/*
 * Tests scan_stream_folder, which reads one step of a folder listing: up to 64 entries, with
 * matches returned as JSON records in entries, subfolders to queue, and a task that is passed back
 * in until finished is set. step_sizes and steps_of drive a folder to its end by moving each
 * scan's task into the next call. RunScope and CANCEL_RUN_ID decide whether the run is active,
 * deep paths beyond ANCHOR_FROM_PATH_BYTES are reached through a held parent folder, and a
 * BatchBoard with BoardHelpers threads lets other threads judge a step's entries.
 */
#include "streaming/folder_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "streaming/entry_batch.h"
#include "streaming/match_records_util.h"
#include "streaming/run_ids.h"
#include "support/deep_tree.h"
#include "support/temp_tree.h"

namespace kelvo::streaming {
namespace {

// Runs every step with no filters under run id 5 and records each step's entry count and finished
// flag. The task is moved back in, so the open listing carries over between steps.
std::vector<std::size_t> step_sizes(const std::string& folder, std::vector<bool>& finished) {
    std::vector<std::size_t> sizes;
    search::CompiledFilters none;
    const RunScope run(5);
    FolderTask task;
    task.path = folder;
    for (;;) {
        FolderScan scan = scan_stream_folder(std::move(task), none, 5);
        sizes.push_back(scan.entries.size());
        finished.push_back(scan.finished);
        if (scan.finished) break;
        task = std::move(scan.task);
    }
    return sizes;
}

TEST(ScanStreamFolder, ReadsAtMost64EntriesPerStep) {
    struct Case {
        std::size_t files;
        std::vector<std::size_t> steps;
    };
    // 64 files fill the first step exactly, so finishing takes a second, empty step. 200 = 3 × 64
    // + 8, and an empty folder finishes at once.
    for (const Case& c : std::vector<Case>{{64, {64, 0}}, {200, {64, 64, 64, 8}}, {0, {0}}}) {
        test::TempTree tree;
        for (std::size_t i = 0; i < c.files; ++i) tree.file("f" + std::to_string(i));
        std::vector<bool> finished;
        EXPECT_EQ(step_sizes(tree.root(), finished), c.steps) << c.files;
        EXPECT_EQ(std::ranges::count(finished, true), 1) << "only the last step finishes";
    }
}

TEST(ScanStreamFolder, LinksAreNeitherReportedNorQueuedButUseTheBudget) {
    test::TempTree tree;
    for (int i = 0; i < 62; ++i) tree.file("f" + std::to_string(i));
    tree.dir("sub");
    tree.symlink(tree.path("sub"), "link");
    std::vector<bool> finished;
    // 62 files, sub and link make 64 listing entries and fill the first step. The link is skipped,
    // so 63 are reported, and finishing still takes a second step.
    EXPECT_EQ(step_sizes(tree.root(), finished), (std::vector<std::size_t>{63, 0}));

    FolderTask task;
    task.path = tree.root() + "/";  // a trailing separator is not doubled
    search::CompiledFilters none;
    const RunScope run(5);
    const FolderScan scan = scan_stream_folder(std::move(task), none, 5);
    // sub is queued as a subfolder and also reported as a folder entry.
    EXPECT_EQ(scan.subfolders, (std::vector<std::string>{tree.root() + "/sub"}));
    EXPECT_TRUE(std::ranges::any_of(test_support::parsed_records(scan.entries), [&](const auto& e) {
        return e["path"] == tree.root() + "/sub" && e["is_dir"] == true;
    }));
}

TEST(ScanStreamFolder, StopsBeforeTheNextEntryOnceTheRunIsInactive) {
    test::TempTree tree;
    tree.file("a");
    const RunScope run(9);
    // Making the running id the cancelled one leaves the run inactive. The step returns before any
    // entry, unfinished, with its listing still open.
    CANCEL_RUN_ID = 9;
    FolderTask task;
    task.path = tree.root();
    search::CompiledFilters none;
    FolderScan scan = scan_stream_folder(std::move(task), none, 9);
    EXPECT_FALSE(scan.finished);
    EXPECT_TRUE(scan.entries.empty());
    ASSERT_TRUE(scan.task.reader && scan.task.reader->is_open());
}

TEST(ScanStreamFolder, FolderThatCannotBeOpenedIsFinished) {
    FolderTask task;
    task.path = "/nonexistent/kelvo";
    search::CompiledFilters none;
    const RunScope run(5);
    // A folder that cannot be opened ends at once with nothing reported, not with an error.
    const FolderScan scan = scan_stream_folder(std::move(task), none, 5);
    EXPECT_TRUE(scan.finished);
    EXPECT_TRUE(scan.entries.empty() && scan.subfolders.empty());
}

TEST(ScanStreamFolder, ReadingIntoMemoryClosesTheListingAndKeepsTheRest) {
    test::TempTree tree;
    for (int i = 0; i < 100; ++i) tree.file("f" + std::to_string(i));
    FolderTask task;
    task.path = tree.root();
    search::CompiledFilters none;
    const RunScope run(5);
    // With read_into_memory the rest of the listing moves into the task and the directory handle
    // is closed. The next step still finishes the folder, and the two steps together report all
    // 100 files.
    FolderScan first = scan_stream_folder(std::move(task), none, 5, ListingHold::read_into_memory);
    ASSERT_FALSE(first.finished);
    EXPECT_FALSE(first.task.reader->is_open());
    const FolderScan second = scan_stream_folder(std::move(first.task), none, 5);
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(first.entries.size() + second.entries.size(), 100u);
}

// A subfolder with a long path opens by its name in the folder its parent's step held: the step
// does not walk the whole path again, and so still reaches the folder after a folder above it
// has moved.
TEST(ScanStreamFolder, DeepSubfolderOpensInTheFolderItWasFoundIn) {
    test::TempTree tree;
    // Each "dd/" link of the chain is 3 bytes, so a depth of ANCHOR_FROM_PATH_BYTES / 3 + 1 makes
    // the chain's path longer than ANCHOR_FROM_PATH_BYTES.
    const std::size_t depth = ANCHOR_FROM_PATH_BYTES / 3 + 1;
    const std::string chain = test::make_folder_chain(tree.root(), depth, "dd");
    tree.file(chain + "/leaf");
    // Drops the last "/dd" to get the folder that holds the deepest one.
    const std::string parent = tree.path(chain.substr(0, chain.size() - 3));
    search::CompiledFilters none;
    const RunScope run(5);
    FolderTask task;
    task.path = parent;
    FolderScan found = scan_stream_folder(std::move(task), none, 5);
    ASSERT_EQ(found.subfolders, std::vector<std::string>{tree.path(chain)});
    ASSERT_TRUE(found.subfolders_parent);

    // Renaming the top folder breaks the full path, so the child can be reached only through the
    // held parent.
    std::filesystem::rename(tree.path("dd"), tree.path("moved"));
    FolderTask child;
    child.path = found.subfolders.front();
    child.parent = found.subfolders_parent;
    // Releases found's own reference to the parent, leaving the child task's.
    found = FolderScan{};
    const FolderScan scan = scan_stream_folder(std::move(child), none, 5);
    EXPECT_TRUE(scan.finished);
    EXPECT_EQ(scan.entries.size(), 1u) << "the leaf, under the path the walk knows it by";
    EXPECT_FALSE(scan.task.parent) << "the parent is let go once the folder is open";
}

// A long-path folder read over several steps is held once, for the subfolders of every step,
// those found after its listing was read into memory included.
TEST(ScanStreamFolder, DeepFolderIsHeldOnceForAllItsSteps) {
    test::TempTree tree;
    const std::string chain =
        test::make_folder_chain(tree.root(), ANCHOR_FROM_PATH_BYTES / 3 + 1, "dd");
    // 100 subfolders are more than one 64-entry step holds, so the folder takes two steps.
    for (int i = 0; i < 100; ++i) tree.dir(chain + "/s" + std::to_string(i));
    search::CompiledFilters none;
    const RunScope run(5);
    FolderTask task;
    task.path = tree.path(chain);
    FolderScan first = scan_stream_folder(std::move(task), none, 5, ListingHold::read_into_memory);
    ASSERT_FALSE(first.finished);
    ASSERT_TRUE(first.subfolders_parent);
    const FolderScan second = scan_stream_folder(std::move(first.task), none, 5);
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(first.subfolders.size() + second.subfolders.size(), 100u);
    // Both steps hand out the same parent rather than a new hold each.
    EXPECT_EQ(second.subfolders_parent, first.subfolders_parent);
}

// Every step of a folder, as paths: the step's subfolders, then its matches.
std::vector<std::vector<std::string>> steps_of(const std::string& folder,
                                               const search::CompiledFilters& filters,
                                               BatchBoard* board) {
    std::vector<std::vector<std::string>> steps;
    FolderTask task;
    task.path = folder;
    for (;;) {
        // A null board makes this thread judge every entry itself.
        FolderScan scan = scan_stream_folder(std::move(task), filters, 5, ListingHold::keep_open,
                                             every_folder_checked(), board);
        std::vector<std::string> paths = scan.subfolders;
        for (const auto& r : test_support::parsed_records(scan.entries)) paths.push_back(r["path"]);
        steps.push_back(std::move(paths));
        if (scan.finished) return steps;
        task = std::move(scan.task);
    }
}

// Threads that judge whatever a step offers, as a run's idle threads do.
class BoardHelpers {
  public:
    // Starts three threads that keep calling board.help() and yield when it has nothing to offer.
    // They capture board by reference, so the board must outlive the helpers.
    explicit BoardHelpers(BatchBoard& board) {
        for (int i = 0; i < 3; ++i) {
            threads_.emplace_back([&] {
                while (!stop_.load()) {
                    if (!board.help()) std::this_thread::yield();
                }
            });
        }
    }
    // Stops and joins the threads before the board can go away.
    ~BoardHelpers() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// A large folder's later steps offer their entries to idle threads: what each step reports,
// and in which order, is the same as when one thread judges them all.
TEST(ScanStreamFolder, SharingALargeStepsEntriesKeepsEachStepAsItWas) {
    test::TempTree tree;
    // 150 files, 30 folders and 20 links make 200 entries, which take four steps: 64, 64, 64 and
    // 8.
    for (int i = 0; i < 150; ++i) tree.file("f" + std::to_string(i) + ".txt");
    for (int i = 0; i < 30; ++i) tree.dir("d" + std::to_string(i));
    for (int i = 0; i < 20; ++i) tree.symlink(tree.path("f1.txt"), "l" + std::to_string(i));
    const RunScope run(5);
    std::atomic<int> posted{0};
    for (const std::vector<search::Filter>& filters : std::vector<std::vector<search::Filter>>{
             {},
             {search::Filter{"name_contains", "1", {}, {}}},
             {search::Filter{"modified_after", "2000-01-01", {}, {}},
              search::Filter{"file_only", {}, {}, {}}},
         }) {
        const search::CompiledFilters compiled = search::compile_filters(filters);
        const auto alone = steps_of(tree.root(), compiled, nullptr);
        BatchBoard board([&] { ++posted; });
        std::vector<std::vector<std::string>> shared;
        {
            // The helpers live only in this block, so they are joined before the comparison.
            const BoardHelpers helpers(board);
            shared = steps_of(tree.root(), compiled, &board);
        }
        EXPECT_EQ(shared, alone) << filters.size() << " filters";
        EXPECT_EQ(alone.size(), 4u);
    }
    // The board's callback ran at least once over the three filter sets, so entries really were
    // offered to the helpers.
    EXPECT_GT(posted, 0);
    EXPECT_FALSE(BatchBoard([] {}).help()) << "nothing on offer";
}

}  // namespace
}  // namespace kelvo::streaming
