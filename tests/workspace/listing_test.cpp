/*
 * Checks how workspace entries are ordered and listed. The first two tests sort hand-built entries
 * with compare_workspace_entries: folders come before files, and paths compare with only A-Z
 * folded, so case ties fall back to raw bytes. The remaining tests build real trees with
 * test::TempTree and read the compact JSON array that list_workspace_entries returns, covering
 * links, deep nesting, error texts and names that are not UTF-8. The helpers entry, sorted_paths,
 * set_mtime and listed_paths build the fixtures and pull out the fields the checks compare.
 */
#include "workspace/listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/temp_tree.h"
#include "workspace/commands.h"

namespace kelvo::workspace {
namespace {

WorkspaceEntry entry(std::string relative, bool is_dir) {
    // When the path has no "/", rfind returns npos, and npos + 1 wraps to 0, so the name is the
    // whole path.
    return WorkspaceEntry{relative.substr(relative.rfind('/') + 1), relative, is_dir, 0, "0"};
}

std::vector<std::string> sorted_paths(std::vector<WorkspaceEntry> entries) {
    // A stable sort keeps entries the comparator calls equal in their input order, so the
    // permutation test below shows whether the comparator itself breaks case ties.
    std::ranges::stable_sort(entries, compare_workspace_entries);
    std::vector<std::string> paths;
    for (const auto& e : entries) paths.push_back(e.relative_path);
    return paths;
}

TEST(CompareWorkspaceEntries, FoldersFirstThenPathsWithoutCase) {
    // The folders "a" and "a/x" lead, even though "a/readme.txt" would sort between them by text
    // alone.
    EXPECT_EQ(sorted_paths({entry("b.txt", false), entry("a/readme.txt", false), entry("a/x", true),
                            entry("a", true)}),
              (std::vector<std::string>{"a", "a/x", "a/readme.txt", "b.txt"}));
    EXPECT_EQ(sorted_paths({entry("B.txt", false), entry("a.txt", false)}),
              (std::vector<std::string>{"a.txt", "B.txt"}));
    // "." (0x2E) sorts before "_" (0x5F); a path before a longer one it begins.
    EXPECT_EQ(sorted_paths({entry("a_b.txt", false), entry("a.txt", false), entry("a", false)}),
              (std::vector<std::string>{"a", "a.txt", "a_b.txt"}));
    // Only A-Z fold: "_" (0x5F) lies between "Z" (0x5A) and "a" (0x61).
    EXPECT_EQ(sorted_paths({entry("_", false), entry("Z", false)}),
              (std::vector<std::string>{"_", "Z"}));
}

TEST(CompareWorkspaceEntries, CaseFoldTiesGoByBytesWhateverTheWalkOrder) {
    // "README" comes before "ReadMe" because 'E' (0x45) is less than 'e' (0x65), and "ReadMe"
    // comes before "readme" because 'R' (0x52) is less than 'r' (0x72).
    const std::vector<std::string> expected{"README", "ReadMe", "readme"};
    std::vector<WorkspaceEntry> entries{entry("readme", false), entry("README", false),
                                        entry("ReadMe", false)};
    // next_permutation visits every order only when it starts from the lowest one, so all 3! = 6
    // orders are checked.
    std::ranges::sort(entries, {}, &WorkspaceEntry::relative_path);
    do {
        EXPECT_EQ(sorted_paths(entries), expected);
    } while (std::ranges::next_permutation(entries, {}, &WorkspaceEntry::relative_path).found);
}

void set_mtime(const std::string& path, std::int64_t seconds) {
    // times[0] is the access time and times[1] the modification time; lutimes does not follow a
    // link, so a link's own time can be set.
    const timeval times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::lutimes(path.c_str(), times), 0);
}

TEST(ListWorkspaceEntries, ListsTheWholeTreeAsCompactJson) {
    test::TempTree ws;
    set_mtime(ws.file("B.txt", "hello"), 1700000000);
    // A time before the epoch is listed as "0", as the expected JSON shows.
    set_mtime(ws.file("a/old.txt"), -86400);
    // The folder's time is set after the file inside it is created, because creating that file
    // would change the folder's time again.
    set_mtime(ws.dir("a"), 1600000000);
    const auto answer = list_workspace_entries(ws.root());
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(
        *answer,
        R"([{"name":"a","relative_path":"a","is_dir":true,"size":0,"modified":"1600000000"},)"
        R"({"name":"old.txt","relative_path":"a/old.txt","is_dir":false,"size":0,"modified":"0"},)"
        R"({"name":"B.txt","relative_path":"B.txt","is_dir":false,"size":5,"modified":"1700000000"}])");
}

TEST(ListWorkspaceEntries, EmptyRootGivesEmptyArray) {
    test::TempTree ws;
    EXPECT_EQ(list_workspace_entries(ws.root()), "[]");
    EXPECT_EQ(list_workspace_entries(""),
              std::unexpected(std::string("Workspace root is required")));
}

// This uses EXPECT rather than ASSERT because ASSERT can only return from a void function; on
// failure it returns an empty list, so the caller's comparison also fails.
std::vector<std::string> listed_paths(const std::string& root) {
    const auto answer = list_workspace_entries(root);
    EXPECT_TRUE(answer) << answer.error();
    std::vector<std::string> paths;
    if (!answer) return paths;
    for (const auto& e : nlohmann::json::parse(*answer)) paths.push_back(e["relative_path"]);
    return paths;
}

TEST(ListWorkspaceEntries, LinksToFoldersInsideAreWalkedBelowTheLinkPath) {
    test::TempTree ws;
    ws.file("real/f.txt", "abc");
    // The relative target "real" resolves against the link's own folder, here the root.
    ws.symlink("real", "alias");
    ws.symlink(ws.root() + "/real/f.txt", "abs-file");
    const auto answer = list_workspace_entries(ws.root());
    ASSERT_TRUE(answer) << answer.error();
    const auto json = nlohmann::json::parse(*answer);
    // "alias" is listed as a folder, so the walk goes through it and repeats f.txt under "alias/".
    EXPECT_EQ(listed_paths(ws.root()),
              (std::vector<std::string>{"alias", "real", "abs-file", "alias/f.txt", "real/f.txt"}));
    // Index 2 is "abs-file", and its size 3 is the length of "abc".
    EXPECT_EQ(json[2]["size"], 3);  // a link to a file reports the file's size
}

TEST(ListWorkspaceEntries, NeverLoopsAndNeverEntersFoldersOutside) {
    // The second tree is separate from ws, so a link to it points outside the workspace.
    test::TempTree ws, outside;
    outside.file("secret.txt");
    ws.file("a/b/f.txt");
    ws.symlink("..", "a/b/up");          // back to a
    ws.symlink("../..", "a/b/to-root");  // back to the root
    ws.symlink(outside.root(), "out");
    // The links are listed (as folders) but not entered.
    EXPECT_EQ(listed_paths(ws.root()),
              (std::vector<std::string>{"a", "a/b", "a/b/to-root", "a/b/up", "out", "a/b/f.txt"}));
}

TEST(ListWorkspaceEntries, DeepTreesAreListedWhole) {
    test::TempTree ws;
    std::string path;
    std::vector<std::string> expected;
    // Builds d0/d1/.../d39. Each folder is a prefix of the next, so the folders stay in depth
    // order, and then "Leaf.txt" comes before "leaf.txt" by the byte tie.
    for (int depth = 0; depth < 40; ++depth) {
        path += (depth ? "/d" : "d") + std::to_string(depth);
        expected.push_back(path);
    }
    ws.file(path + "/leaf.txt");
    ws.file(path + "/Leaf.txt");
    expected.push_back(path + "/Leaf.txt");
    expected.push_back(path + "/leaf.txt");
    EXPECT_EQ(listed_paths(ws.root()), expected);
}

TEST(ListWorkspaceEntries, BrokenLinkFailsTheWholeListing) {
    test::TempTree ws;
    ws.file("ok.txt");
    ws.dir("sub");
    // A dangling link fails the whole listing rather than being skipped. The message uses the
    // canonical root, because the temporary root may itself be reached through a link.
    ws.symlink("missing", "sub/dangling");
    const auto answer = list_workspace_entries(ws.root());
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "Failed to read metadata for " +
                                  std::filesystem::canonical(ws.root()).string() +
                                  "/sub/dangling: No such file or directory (os error 2)");
}

TEST(ListWorkspaceEntries, UnreadableFolderFailsWithItsPath) {
    // Root bypasses the permission check, so mode 0 would not block the read.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    test::TempTree ws;
    const std::string locked = ws.dir("locked");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    // The mode is restored on the next line, before any ASSERT can return early.
    const auto answer = list_workspace_entries(ws.root());
    ::chmod(locked.c_str(), 0700);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "Failed to read workspace directory " +
                                  std::filesystem::canonical(ws.root()).string() +
                                  "/locked: Permission denied (os error 13)");
}

TEST(ListWorkspaceEntries, NamesThatAreNotUtf8AreReplaced) {
    test::TempTree ws;
    // The byte 0xFF can never appear in valid UTF-8.
    ws.file("bad\xff.txt");
    const auto answer = list_workspace_entries(ws.root());
    ASSERT_TRUE(answer);
    const auto json = nlohmann::json::parse(*answer);
    // The same replacement appears in both the name and the relative path.
    EXPECT_EQ(json[0]["name"], "bad\xEF\xBF\xBD.txt");
    EXPECT_EQ(json[0]["relative_path"], "bad\xEF\xBF\xBD.txt");
}

}  // namespace
}  // namespace kelvo::workspace
