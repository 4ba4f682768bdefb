/*
 * Tests scan_roots, which walks each SearchRoot in the order given, applies the filters and stops
 * at the result limit, and tests TreeWalker directly. Expected orders come from reference_walk,
 * built on std::filesystem's recursive iterator, which by default does not follow links. populate
 * builds a small tree of files, nested folders and one empty folder that most cases share.
 */
#include "search/scan_roots.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "search/tree_walker.h"
#include "support/temp_tree.h"

namespace kelvo::search {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> paths_of(const std::vector<SearchResult>& results) {
    std::vector<std::string> out;
    for (const SearchResult& r : results) out.push_back(r.path);
    return out;
}

// The root, then every entry depth-first, each folder before its contents, in listing order.
std::vector<std::string> reference_walk(const std::string& root) {
    // The root itself comes first, as scan_roots reports it.
    std::vector<std::string> out{root};
    for (const auto& entry : fs::recursive_directory_iterator(root)) out.push_back(entry.path());
    return out;
}

// A small tree whose folders hold files and further folders.
void populate(const test::TempTree& tree) {
    tree.file("a.txt", "1");
    tree.file("one/b.txt", "22");
    tree.file("one/two/c.log", "333");
    tree.dir("one/empty");
    tree.file("three/d.txt");
}

TEST(ScanRoots, NothingToSearchGivesNothing) {
    test::TempTree tree;
    populate(tree);
    // No roots, or a limit of 0, both give no results even over a populated tree.
    EXPECT_TRUE(scan_roots({}, {}, 10).empty());
    EXPECT_TRUE(scan_roots({}, {SearchRoot{tree.root()}}, 0).empty());
}

TEST(ScanRoots, WalksDepthFirstInListingOrderRootFirst) {
    test::TempTree tree;
    populate(tree);
    const auto all = scan_roots({}, {SearchRoot{tree.root()}}, 10000);
    EXPECT_EQ(paths_of(all), reference_walk(tree.root()));
    EXPECT_TRUE(all.front().is_dir);

    // A limit of 3 keeps exactly the first three entries of the same order.
    const auto three = scan_roots({}, {SearchRoot{tree.root()}}, 3);
    const auto expected = reference_walk(tree.root());
    EXPECT_EQ(paths_of(three), std::vector<std::string>(expected.begin(), expected.begin() + 3));
}

TEST(ScanRoots, RootsKeepTheirOrderAndShareTheLimit) {
    test::TempTree a, b;
    for (int i = 0; i < 100; ++i) {
        a.file("f" + std::to_string(i) + ".txt");
        b.file("g" + std::to_string(i) + ".txt");
    }
    // Only .txt files match, so each tree contributes exactly its 100 files and not its root
    // folder.
    const std::vector<Filter> txt{Filter{"extension", "txt", {}, {}},
                                  Filter{"file_only", {}, {}, {}}};
    const auto both = scan_roots(txt, {SearchRoot{a.root()}, SearchRoot{b.root()}}, 10000);
    ASSERT_EQ(both.size(), 200u);
    // Index 99 is a's last match and index 100 is b's first, so all of a comes before any of b.
    EXPECT_TRUE(both[99].path.starts_with(a.root()));
    EXPECT_TRUE(both[100].path.starts_with(b.root()));

    // Repeated 20 times so that an order that breaks only now and then is caught. With a limit of
    // 40, every result after b's first must also come from b.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const auto limited = scan_roots(txt, {SearchRoot{a.root()}, SearchRoot{b.root()}}, 40);
        ASSERT_EQ(limited.size(), 40u);
        const auto first_b = std::ranges::find_if(
            limited, [&](const SearchResult& r) { return r.path.starts_with(b.root()); });
        EXPECT_TRUE(std::all_of(first_b, limited.end(), [&](const SearchResult& r) {
            return r.path.starts_with(b.root());
        }));
    }
}

TEST(ScanRoots, MissingRootsAreSkippedAndFileRootIsItsOwnOnlyEntry) {
    test::TempTree tree;
    populate(tree);
    const std::string file = tree.path("a.txt");
    // The missing root yields nothing and no error. The file root is reported alone, with size 1
    // from its one-byte content.
    const auto results = scan_roots({}, {SearchRoot{"/nonexistent/kelvo"}, SearchRoot{file}}, 100);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].path, file);
    EXPECT_EQ(results[0].size, 1u);
}

TEST(ScanRoots, ExcludedFoldersAreNeitherReportedNorEntered) {
    test::TempTree tree;
    populate(tree);
    const std::vector<Filter> skip_one{Filter{"exclude_path_prefix", tree.path("one"), {}, {}}};
    for (const std::string& path : paths_of(scan_roots(skip_one, {SearchRoot{tree.root()}}, 100))) {
        EXPECT_FALSE(path.starts_with(tree.path("one"))) << path;
    }
    // A root inside the excluded prefix gives no results, not even itself.
    EXPECT_TRUE(scan_roots(skip_one, {SearchRoot{tree.path("one/two")}}, 100).empty());
}

TEST(ScanRoots, LinksAreReportedButOnlyARootLinkIsEntered) {
    test::TempTree tree;
    populate(tree);
    // link points at one. From the top it appears as a non-folder entry, and nothing under link/
    // is listed.
    const std::string link = tree.symlink(tree.path("one"), "link");
    const auto from_top = scan_roots({}, {SearchRoot{tree.root()}}, 100);
    const auto as_link = std::ranges::find(from_top, link, &SearchResult::path);
    ASSERT_NE(as_link, from_top.end());
    EXPECT_FALSE(as_link->is_dir);
    EXPECT_EQ(std::ranges::count_if(
                  from_top, [&](const SearchResult& r) { return r.path.starts_with(link + "/"); }),
              0);

    // With a trailing separator the root resolves through the link, so the walk enters it and
    // finds one/two/c.log as link/two/c.log.
    const auto through = scan_roots({}, {SearchRoot{link + "/"}}, 100);
    EXPECT_EQ(through[0].path, link + "/");
    EXPECT_NE(std::ranges::find(through, link + "/two/c.log", &SearchResult::path), through.end());
}

std::size_t open_descriptors() {
    std::size_t n = 0;
    // Lists /proc/self/fd, which holds this process's open descriptors. The iterator's own
    // descriptor is in every count, so it cancels against the baseline.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST(TreeWalker, KeepsAtMostTenListingsOpenAndLosesNothing) {
    test::TempTree tree;
    std::string rel;
    // Sixteen nested folders d0 to d15, each holding files x and y, more levels than the ten named
    // by the test.
    for (int depth = 0; depth < 16; ++depth) {
        rel += "d" + std::to_string(depth) + "/";
        tree.file(rel + "x");
        tree.file(rel + "y");
    }
    const std::size_t baseline = open_descriptors();
    std::size_t peak = 0, items = 0;
    TreeWalker walker(tree.root());
    while (walker.next()) {
        ASSERT_FALSE(walker.is_error());
        ++items;
        peak = std::max(peak, open_descriptors() - baseline);
    }
    EXPECT_LE(peak, TreeWalker::MAX_OPEN);
    // The root, 16 folders and 32 files: 1 + 16 * 3 = 49 items.
    EXPECT_EQ(items, 1u + 16 * 3);
}

}  // namespace
}  // namespace kelvo::search
