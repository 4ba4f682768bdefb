/*
 * Tests one step of a breadth-first folder scan. search_folder_batch_blocking_task lists only the
 * direct children of each given folder on a thread pool. It returns the entries that pass the
 * filters, up to a limit, along with the subfolders to scan next and how many folders it scanned.
 * write_folder_batch_result turns that answer into JSON. Files on disk come from TempTree, and one
 * helper supplies a pool cache whose builder always fails, which shows whether a pool was needed
 * at all.
 */
#include "search/folder_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/temp_tree.h"

namespace kelvo::search {
namespace {

std::vector<std::string> paths_of(const std::vector<SearchResult>& results) {
    std::vector<std::string> out;
    for (const SearchResult& r : results) out.push_back(r.path);
    return out;
}

// Runs one batch with defaults of 1000 entries, no filters and four threads.
std::expected<FolderBatchResult, std::string> batch(std::vector<std::string> folders,
                                                    std::size_t limit = 1000,
                                                    std::vector<Filter> filters = {},
                                                    std::size_t threads = 4) {
    return search_folder_batch_blocking_task(std::move(filters), std::move(folders), limit,
                                             threads);
}

// Every request for a pool fails with the same message, so any answer that succeeds never asked
// for one.
PoolCache failing_pools() {
    return PoolCache([](std::size_t) -> std::expected<PoolHandle, std::string> {
        return std::unexpected(std::string("Resource temporarily unavailable (os error 11)"));
    });
}

std::string json_of(const FolderBatchResult& result) {
    std::string out;
    write_folder_batch_result(result, out);
    return out;
}

// With no folders, or only a missing path and a plain file, the answer is empty and counts zero
// scanned folders, even though no pool can be built. A real folder does need the pool, so the
// builder's message comes back as the error.
TEST(FolderBatch, NoSelectedFolderGivesTheEmptyAnswerWithoutAPool) {
    test::TempTree tree;
    const std::string file = tree.file("f.txt");
    PoolCache pools = failing_pools();
    for (const auto& folders :
         {std::vector<std::string>{}, std::vector<std::string>{"/nonexistent/kelvo", file}}) {
        auto answer = search_folder_batch_blocking_task({}, folders, 10, 4, pools);
        ASSERT_TRUE(answer);
        EXPECT_EQ(json_of(*answer), R"({"entries":[],"next_folders":[],"scanned_folders":0})");
    }
    auto failed = search_folder_batch_blocking_task({}, {tree.root()}, 10, 4, pools);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Resource temporarily unavailable (os error 11)");
}

// The root is given twice and is scanned twice, yet next_folders lists each subfolder once, sorted
// by raw bytes. Upper case therefore comes before lower case, and the multibyte name comes last.
// The symbolic link is neither listed nor followed.
TEST(FolderBatch, ScansOneLevelAndListsSubfoldersOnceInByteOrder) {
    test::TempTree tree;
    tree.file("top.txt", "abc");
    for (const char* name : {"b", "B", "Z", "a", "\xC3\xA9"})
        tree.file(std::string(name) + "/deep.txt");
    tree.symlink(tree.path("a"), "link");
    auto answer = batch({tree.root(), tree.root()});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->scanned_folders, 2u);
    const std::string r = tree.root();
    EXPECT_EQ(answer->next_folders,
              (std::vector<std::string>{r + "/B", r + "/Z", r + "/a", r + "/b", r + "/\xC3\xA9"}));
    // Folder entries and the file, twice; never the link, nothing deeper.
    EXPECT_EQ(answer->entries.size(), 12u);
    for (const std::string& p : paths_of(answer->entries)) {
        EXPECT_NE(p, r + "/link");
        EXPECT_EQ(p.find("deep"), std::string::npos);
    }
}

// With a limit of 1, only a match from the first folder is kept. The subfolders of both folders
// are still returned, because the limit caps entries and not the folders to scan next.
TEST(FolderBatch, LimitAppliesInFolderOrderWhileSubfoldersStillCount) {
    test::TempTree one, two;
    one.file("1.txt");
    one.file("2.txt");
    one.dir("sub1");
    two.file("3.txt");
    two.dir("sub2");
    const std::vector<Filter> txt{Filter{"extension", "txt", {}, {}},
                                  Filter{"file_only", {}, {}, {}}};
    auto answer = batch({one.root(), two.root()}, 1, txt);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->entries.size(), 1u);
    EXPECT_TRUE(answer->entries[0].path.starts_with(one.root()));
    EXPECT_EQ(std::set<std::string>(answer->next_folders.begin(), answer->next_folders.end()),
              (std::set<std::string>{one.path("sub1"), two.path("sub2")}));
}

// The exclusion prefix is matched against paths built from the link, as given, not from the folder
// it points to. The link is still read as a folder to scan.
TEST(FolderBatch, ExcludedSubfolderAndLinkFolderInput) {
    test::TempTree tree;
    tree.file("real/keep/x");
    tree.file("real/skip/y");
    const std::string link = tree.symlink(tree.path("real"), "link");
    const std::vector<Filter> skip{Filter{"exclude_path_prefix", link + "/skip", {}, {}}};
    auto answer = batch({link}, 100, skip);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->next_folders, (std::vector<std::string>{link + "/keep"}));
    EXPECT_EQ(paths_of(answer->entries), (std::vector<std::string>{link + "/keep"}));
}

// There are 12 folders with 20 files and one subfolder each, so 252 entries are cut to 150. The
// answers must match for 1, 3 and 16 threads, so the cut follows folder order, not the order in
// which threads finish.
TEST(FolderBatch, AnswerDoesNotDependOnTheThreadCount) {
    test::TempTree tree;
    std::vector<std::string> folders;
    for (int d = 0; d < 12; ++d) {
        const std::string dir = "d" + std::to_string(d);
        for (int f = 0; f < 20; ++f) tree.file(dir + "/f" + std::to_string(f));
        tree.dir(dir + "/sub");
        folders.push_back(tree.path(dir));
    }
    auto reference = batch(folders, 150, {}, 1);
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->entries.size(), 150u);
    for (std::size_t threads : {3u, 16u}) {
        auto answer = batch(folders, 150, {}, threads);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, *reference) << threads;
    }
}

// Keys come out in a fixed order, and a quote inside a folder path is escaped with a backslash.
TEST(FolderBatch, JsonHasExactlyItsThreeKeys) {
    FolderBatchResult result;
    result.entries.push_back(SearchResult{"a", "/x/a", true, 0, "5"});
    result.next_folders = {"/x/a", "/x/\"q\""};
    result.scanned_folders = 1;
    EXPECT_EQ(json_of(result),
              R"({"entries":[{"name":"a","path":"/x/a","is_dir":true,"size":0,"modified":"5"}],)"
              R"("next_folders":["/x/a","/x/\"q\""],"scanned_folders":1})");
}

}  // namespace
}  // namespace kelvo::search
