/*
 * Tests the producers of search roots: parse_root_lines reads one path per line from text,
 * subfolder_roots reads paths from filter rows, and the drive-root functions probe and list mount
 * points. drain pulls a producer's next() until it comes back empty and collects each root's path
 * in order. TempTree supplies real folders, files and links, because a root is kept only when it
 * exists as a folder.
 */
#include "search/roots.h"

#include <gtest/gtest.h>

#include "support/temp_tree.h"

namespace kelvo::search {
namespace {

// Takes the producer by value, so each call drains its own copy.
std::vector<std::string> drain(auto producer) {
    std::vector<std::string> out;
    while (auto root = producer.next()) out.push_back(root->path);
    return out;
}

TEST(RootLines, KeepsExistingFoldersTrimmedInOrder) {
    test::TempTree tree;
    const std::string data = tree.dir("Data");
    const std::string file = tree.file("file.txt");
    const std::string link = tree.symlink(data, "link");

    // Lines end at \n or \r\n. Surrounding spaces are trimmed, a missing path and a blank line are
    // dropped, and the survivors keep their order.
    EXPECT_EQ(drain(parse_root_lines("  " + data + " \r\n" + tree.path("missing") + "\r\n \r\n")),
              std::vector<std::string>{data});
    // A path naming a file is not a folder and is dropped.
    EXPECT_EQ(drain(parse_root_lines(file)), std::vector<std::string>{});
    // A link to a folder counts, and the link's own path is kept rather than its target.
    EXPECT_EQ(drain(parse_root_lines(link + "\n")), std::vector<std::string>{link});
    // Quotes are not stripped, so the quoted path does not exist.
    EXPECT_EQ(drain(parse_root_lines("\"" + data + "\"")), std::vector<std::string>{});
    EXPECT_EQ(drain(parse_root_lines(" \t ")), std::vector<std::string>{});
    // A carriage return alone does not end a line.
    EXPECT_EQ(drain(parse_root_lines(data + "\r" + data)), std::vector<std::string>{});
    // Doubled and trailing separators stay as written.
    EXPECT_EQ(drain(parse_root_lines(tree.root() + "//Data/")),
              std::vector<std::string>{tree.root() + "//Data/"});
}

TEST(SubfolderRoots, EveryRowEveryLineDuplicatesKept) {
    test::TempTree tree;
    const std::string a = tree.dir("a");
    const std::string b = tree.dir("b");
    const std::vector<Filter> rows = {
        {"subfolder", a + "\n" + a, {}, {}},
        {"Subfolder", b, {}, {}},
        {"subfolder", std::nullopt, {}, {}},
        {"extension", b, {}, {}},
        {"subfolder", b, {}, {}},
    };
    // Rows of another kind or with no value give nothing. Each line of a value is its own root and
    // the repeated a is kept, while the two rows naming b yield b only once.
    EXPECT_EQ(drain(subfolder_roots(rows)), (std::vector<std::string>{a, a, b}));
}

TEST(SubfolderRoots, LaterLinesAreTestedOnlyWhenPulled) {
    test::TempTree tree;
    const std::string a = tree.dir("a");
    const std::vector<Filter> rows = {{"subfolder", a + "\n" + tree.path("later"), {}, {}}};
    auto roots = subfolder_roots(rows);
    // This pull tests only the first line; the second path does not exist yet.
    ASSERT_EQ(roots.next()->path, a);
    tree.dir("later");  // made after the first pull: found only because it is tested lazily
    EXPECT_EQ(roots.next()->path, tree.path("later"));
    EXPECT_FALSE(roots.next());
}

TEST(DriveRoots, ProbeAndList) {
    // The file system root probes as itself, and a path that does not exist gives an empty result.
    EXPECT_EQ(probe_drive_root("/")->path, "/");
    EXPECT_FALSE(probe_drive_root("/no/such/mount"));
    const auto roots = list_drive_roots();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.front().path, "/");
}

}  // namespace
}  // namespace kelvo::search
