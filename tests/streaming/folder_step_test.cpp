#include "streaming/folder_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "streaming/run_ids.h"
#include "support/temp_tree.h"

namespace kelvo::streaming {
namespace {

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
    EXPECT_EQ(step_sizes(tree.root(), finished), (std::vector<std::size_t>{63, 0}));

    FolderTask task;
    task.path = tree.root() + "/";  // a trailing separator is not doubled
    search::CompiledFilters none;
    const RunScope run(5);
    const FolderScan scan = scan_stream_folder(std::move(task), none, 5);
    EXPECT_EQ(scan.subfolders, (std::vector<std::string>{tree.root() + "/sub"}));
    EXPECT_TRUE(std::ranges::any_of(
        scan.entries, [&](const auto& e) { return e.path == tree.root() + "/sub" && e.is_dir; }));
}

TEST(ScanStreamFolder, StopsBeforeTheNextEntryOnceTheRunIsInactive) {
    test::TempTree tree;
    tree.file("a");
    const RunScope run(9);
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
    FolderScan first = scan_stream_folder(std::move(task), none, 5, ListingHold::read_into_memory);
    ASSERT_FALSE(first.finished);
    EXPECT_FALSE(first.task.reader->is_open());
    const FolderScan second = scan_stream_folder(std::move(first.task), none, 5);
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(first.entries.size() + second.entries.size(), 100u);
}

}  // namespace
}  // namespace kelvo::streaming
