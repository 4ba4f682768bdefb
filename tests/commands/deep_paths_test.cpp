// Every search reaches what lies deeper than the longest path one system call takes.
#include <gtest/gtest.h>
#include <linux/limits.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "commands/listings.h"
#include "search/folder_batch.h"
#include "search/scan_roots.h"
#include "streaming/match_records_util.h"
#include "streaming/message_log.h"
#include "streaming/run_ids.h"
#include "streaming/walk.h"
#include "support/deep_tree.h"
#include "support/temp_tree.h"

namespace kelvo::commands {
namespace {

using search::Filter;

// A chain of 1,500 folders "dd" with a file "marker-N" at the levels 500, 1,000 and 1,500:
// the last lies beyond PATH_MAX.
class DeepPaths : public ::testing::Test {
  protected:
    // Each level adds "/dd", three bytes, so the deepest folder lies 4,500 bytes below the root,
    // past the Linux PATH_MAX of 4,096.
    static constexpr std::size_t DEPTH = 1500;

    void SetUp() override {
        // The callback receives each new folder as a descriptor with its level, and the marker is
        // made through that descriptor at every 500th level.
        chain_ = test::make_folder_chain(tree_.root(), DEPTH, "dd", [](int fd, std::size_t level) {
            if (level % 500 == 0) test::make_file_at(fd, "marker-" + std::to_string(level));
        });
        // Stops in SetUp when the chain does not reach past PATH_MAX, since the tests would then
        // prove nothing about long paths.
        ASSERT_GT(deepest().size(), std::size_t{PATH_MAX});
    }

    std::string deepest() const { return tree_.path(chain_); }
    // Built as text only, so it can exceed PATH_MAX without touching the file system.
    std::string marker(std::size_t level) const {
        std::string path = tree_.root();
        for (std::size_t i = 0; i < level; ++i) path += "/dd";
        return path + "/marker-" + std::to_string(level);
    }
    // In byte order, as `sorted_paths` gives them.
    std::vector<std::string> all_markers() const {
        std::vector<std::string> markers{marker(500), marker(1000), marker(1500)};
        std::ranges::sort(markers);
        return markers;
    }
    // The filter matches the marker files and not the "dd" folders, so each whole-tree search
    // should return exactly three paths.
    static std::vector<Filter> markers_only() { return {Filter{"name_contains", "marker", {}, {}}}; }

    test::TempTree tree_;
    std::string chain_;
};

std::vector<std::string> sorted_paths(const std::vector<search::SearchResult>& results) {
    std::vector<std::string> paths;
    for (const auto& r : results) paths.push_back(r.path);
    std::ranges::sort(paths);
    return paths;
}

std::vector<std::string> sorted_paths(const search::MatchRecords& matches) {
    std::vector<std::string> paths;
    for (const auto& r : test_support::parsed_records(matches)) paths.push_back(r["path"]);
    std::ranges::sort(paths);
    return paths;
}

// Paths this long would flood a failure message: compare them, and show only how many.
::testing::AssertionResult same_paths(const std::vector<std::string>& actual,
                                      const std::vector<std::string>& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.size() << " paths found where " << expected.size() << " were expected";
}

TEST_F(DeepPaths, RootSearchFindsEveryMarker) {
    // A limit of 100 is far above the three expected hits.
    const auto found = search::scan_roots(markers_only(), {search::SearchRoot{tree_.root()}}, 100);
    EXPECT_TRUE(same_paths(sorted_paths(found), all_markers()));
}

TEST_F(DeepPaths, StreamingSearchFindsEveryMarkerAndScansEveryFolder) {
    auto channel = std::make_shared<streaming::test_support::MessageLog>();
    const streaming::RunScope run(41);
    auto answer = streaming::run_streaming_search(
        {
            .filters = markers_only(),
            .roots = {tree_.root()},
            .channel = channel,
            .run_id = run.id(),
            .limit = 100,
            .threads = 4,
            .folders_per_round = 8,
        },
        streaming::RunMode::collect_results);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_TRUE(same_paths(sorted_paths(*answer), all_markers()));
    // The last message on the channel is read as the completion event, whose data holds the folder
    // count.
    const nlohmann::json completed = channel->parsed().back()["data"];
    // The root plus its 1,500 chained folders make 1,501 scanned folders.
    EXPECT_EQ(completed["scannedFolders"], DEPTH + 1);
}

TEST_F(DeepPaths, FolderBatchAndSubfolderListingReadAFolderBeyondThePathLimit) {
    // Dropping the final "/dd", three bytes, gives the parent of the deepest folder.
    const std::string parent = deepest().substr(0, deepest().size() - 3);
    // With no filters, the parent's only entry is the deepest folder: one folder is scanned, that
    // child is found, and it comes back as the next folder to scan.
    const auto batch = search::search_folder_batch_blocking_task({}, {parent}, 100, 2);
    ASSERT_TRUE(batch) << batch.error();
    EXPECT_EQ(batch->scanned_folders, 1u);
    EXPECT_TRUE(same_paths(sorted_paths(batch->entries), {deepest()}));
    EXPECT_TRUE(same_paths(batch->next_folders, {deepest()}));

    // The deepest folder holds only marker-1500.
    const auto last = search::search_folder_batch_blocking_task({}, {deepest()}, 100, 2);
    ASSERT_TRUE(last) << last.error();
    EXPECT_TRUE(same_paths(sorted_paths(last->entries), {marker(DEPTH)}));

    // list_subfolders answers JSON text, here an array holding the one child folder.
    const auto listed = list_subfolders(parent);
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_TRUE(nlohmann::json::parse(*listed) == nlohmann::json::array({deepest()}));
}

}  // namespace
}  // namespace kelvo::commands
