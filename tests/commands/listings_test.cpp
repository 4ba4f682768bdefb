/*
 * Tests list_subfolders and list_search_roots on real folders. list_subfolders answers a JSON
 * array of the full paths of subfolders, and of links that resolve to folders, sorted by raw bytes
 * so uppercase names precede lowercase ones. A path that is not an existing folder gives an empty
 * array. A folder that exists but cannot be read gives only the system's error text.
 */
#include "commands/listings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "search/roots.h"
#include "support/temp_tree.h"

namespace kelvo::commands {
namespace {

using nlohmann::json;

// Records a failure but still returns null JSON on error, so the caller's comparison fails too
// instead of parsing an error text.
json listed(std::string_view root) {
    const CommandResult result = list_subfolders(root);
    EXPECT_TRUE(result) << result.error();
    return result ? json::parse(*result) : json();
}

TEST(ListSubfolders, FoldersAndLinksToFoldersInByteOrder) {
    test::TempTree tree;
    const std::string root = tree.dir("top");
    tree.dir("top/beta");
    tree.dir("top/Alpha");
    tree.dir("top/Gamma");
    tree.file("top/file.txt");
    tree.symlink(tree.path("top/beta"), "top/zlink");
    tree.symlink(tree.path("top/file.txt"), "top/filelink");
    // The links to a file and to nothing are left out; only zlink, which points at a folder, is
    // listed.
    tree.symlink(tree.path("gone"), "top/dangling");

    const json expected = {root + "/Alpha", root + "/Gamma", root + "/beta", root + "/zlink"};
    EXPECT_EQ(listed(root), expected);
    EXPECT_EQ(listed(" \t" + root + "\n"), expected);
    // A trailing slash is dropped before names are joined, so no path holds two slashes.
    EXPECT_EQ(listed(root + "/"), expected);  // no doubled separator
}

TEST(ListSubfolders, AnythingButAnExistingFolderGivesAnEmptyList) {
    test::TempTree tree;
    const std::string file = tree.file("file.txt");
    for (const std::string& root : {tree.path("missing"), file, "\"" + tree.root() + "\"",
                                    std::string(), std::string("   "), tree.root() + '\0' + "x"}) {
        EXPECT_EQ(list_subfolders(root), "[]") << root;
    }
}

TEST(ListSubfolders, AFolderThatCannotBeListedGivesTheSystemsTextAlone) {
    // root bypasses permission checks, so the locked folder would list and the expected error
    // could not occur.
    if (::geteuid() == 0) GTEST_SKIP() << "root may list any folder";
    test::TempTree tree;
    const std::string locked = tree.dir("locked");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    // Mode 0700 is put back afterwards so the folder can be entered again once the test ends.
    EXPECT_EQ(list_subfolders(locked).error(), "Permission denied (os error 13)");
    ::chmod(locked.c_str(), 0700);
}

TEST(ListSearchRoots, AnswersTheDriveRootsInOrder) {
    json expected = json::array();
    // The expected array is built from the paths of search::list_drive_roots in their order.
    for (const search::SearchRoot& root : search::list_drive_roots()) expected.push_back(root.path);
    const CommandResult result = list_search_roots();
    ASSERT_TRUE(result);
    EXPECT_EQ(json::parse(*result), expected);
    EXPECT_EQ(expected.front(), "/");
}

}  // namespace
}  // namespace kelvo::commands
