/*
 * Tests save_filter_file and load_filter_file on real files in a temporary tree. Saving answers
 * the text "null" on success and an error text otherwise. Loading answers the file's content as a
 * JSON string literal, so expected values carry escaped quotes and escaped line ends. Both calls
 * trim the path and strip surrounding quotes before use. Both share the MAX_FILTER_FILE_SIZE cap,
 * and the tests check that a refused save leaves existing files and folders as they were.
 */
#include "commands/filter_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_tree.h"

namespace kelvo::commands {
namespace {

// Reads in binary mode so the saved bytes, carriage returns included, can be compared exactly with
// what was passed to the save.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(FilterFiles, SaveCreatesMissingFoldersAndLoadGivesTheTextBack) {
    test::TempTree tree;
    // Neither parent folder exists yet, so this save must create both before it writes the file.
    const std::string path = tree.path("new/deeper/search.ksearch");
    // Mixes a multi-byte prefix, CRLF and LF line ends and embedded quotes, so the round trip
    // shows no byte is altered or translated on write.
    const std::string content = "\xEF\xBB\xBF{\r\n  \"version\": 1,\n  \"filters\": []\n}";
    ASSERT_EQ(save_filter_file(path, content), "null");
    EXPECT_EQ(file_text(path), content);
    // The prefix bytes pass through the literal unescaped, while the quotes, CR and LF come back
    // escaped.
    std::string expected =
        "\"\xEF\xBB\xBF{\\r\\n  \\\"version\\\": 1,\\n  \\\"filters\\\": []\\n}\"";
    EXPECT_EQ(load_filter_file(path), expected);

    // Writing shorter text over the longer file must truncate it, or a tail of the earlier content
    // would remain.
    ASSERT_EQ(save_filter_file(path, "short"), "null");
    EXPECT_EQ(file_text(path), "short");
    // Empty content is still a successful save, and it loads back as the empty JSON string.
    ASSERT_EQ(save_filter_file(path, ""), "null");
    EXPECT_EQ(load_filter_file(path), "\"\"");
}

TEST(FilterFiles, PathsAreTrimmedAndUnquoted) {
    test::TempTree tree;
    const std::string path = tree.path("q.ksearch");
    // There are two quotes on the left but only one on the right, plus whitespace on both ends.
    // The file still lands at the plain path, so every surrounding quote and blank is removed
    // before the file is opened.
    ASSERT_EQ(save_filter_file(" \t\"\"" + path + "\" \n", "x"), "null");
    EXPECT_EQ(file_text(path), "x");
    EXPECT_EQ(load_filter_file("\"" + path + "\""), "\"x\"");
}

TEST(FilterFiles, SaveErrors) {
    test::TempTree tree;
    const std::string folder = tree.dir("existing");
    // Each is a target the save must fail against. After the loop, both are checked to be
    // unchanged.
    const std::string blocker = tree.file("blocker", "keep");
    struct Case {
        std::string path;
        std::string error;
    };
    for (const Case& c : {
             // Blank and quotes-only paths are empty once trimmed and unquoted. The blocker case
             // fails while making parents, because a regular file sits where a folder is needed.
             // The last path embeds a NUL byte, which the system refuses with EINVAL.
             Case{"  ", "Path is empty"},
             Case{"\"\"", "Path is empty"},
             Case{folder, "Failed to save filter file: Is a directory (os error 21)"},
             Case{blocker + "/sub/x.ksearch",
                  "Failed to create filter directory: Not a directory (os error 20)"},
             Case{tree.path("nul") + std::string(1, '\0') + "x",
                  "Failed to save filter file: Invalid argument (os error 22)"},
         }) {
        EXPECT_EQ(save_filter_file(c.path, "{}").error(), c.error) << c.path;
    }
    // A failed save must not overwrite what it hit, and the NUL path must leave no file at the
    // part before the NUL.
    EXPECT_EQ(file_text(blocker), "keep");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(tree.path("nul")));
}

TEST(FilterFiles, LoadErrors) {
    test::TempTree tree;
    // The content holds a byte that is not valid UTF-8, so the load fails on the content rather
    // than on opening the file.
    const std::string bad = tree.file("bad.ksearch", "{\xFF}");
    const std::string fifo = tree.path("fifo");
    // mkfifo answers 0 on success. The pipe is made owner-only, and no process ever writes to it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string error;
    };
    for (const Case& c : {
             Case{"", "Path is empty"},
             Case{bad, "Failed to load filter file: stream did not contain valid UTF-8"},
             Case{tree.path("gone"),
                  "Failed to load filter file: No such file or directory (os error 2)"},
             Case{tree.root(), "Failed to load filter file: Is a directory (os error 21)"},
             // A FIFO would block the window until someone wrote to it.
             Case{fifo, "Failed to load filter file: Invalid argument (os error 22)"},
         }) {
        EXPECT_EQ(load_filter_file(c.path).error(), c.error) << c.path;
    }
}

// Exactly MAX_FILTER_FILE_SIZE bytes is still allowed. The answer is two bytes longer because of
// the enclosing quotes; plain letters need no escaping.
TEST(FilterFiles, LoadReadsAtMostOneMebibyte) {
    test::TempTree tree;
    const std::string at_cap = tree.file("at-cap.ksearch", std::string(MAX_FILTER_FILE_SIZE, 'a'));
    const auto loaded = load_filter_file(at_cap);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->size(), MAX_FILTER_FILE_SIZE + 2);

    const std::string big = tree.file("big.ksearch");
    // One byte past the cap, and 65 << 20 = 68157440 bytes, must both fail with the EFBIG text.
    for (const long long size : {static_cast<long long>(MAX_FILTER_FILE_SIZE) + 1, 65ll << 20}) {
        ASSERT_EQ(::truncate(big.c_str(), size), 0);  // sparse: takes no space
        EXPECT_EQ(load_filter_file(big).error(),
                  "Failed to load filter file: File too large (os error 27)")
            << size;
    }
}

TEST(FilterFiles, SaveRefusesWhatLoadWouldRefuse) {
    test::TempTree tree;
    // The limit counts the bytes stored: 2 bytes a character here.
    std::string wide;
    // There are MAX_FILTER_FILE_SIZE / 2 passes of two bytes each, so wide reaches the cap in
    // bytes while holding half as many characters.
    for (std::size_t i = 0; i < MAX_FILTER_FILE_SIZE / 2; ++i) wide += "\xC3\xA9";
    const std::string path = tree.path("at-cap.ksearch");
    ASSERT_EQ(save_filter_file(path, wide), "null");
    // The size is cap + 2 because only the two enclosing quotes are added; these bytes need no
    // escaping.
    EXPECT_EQ(load_filter_file(path)->size(), MAX_FILTER_FILE_SIZE + 2);

    const std::string kept = tree.file("kept.ksearch", "keep");
    // One byte over the cap.
    const std::string over = wide + "x";
    // The refused save leaves the existing file's content in place.
    EXPECT_EQ(save_filter_file(kept, over).error(),
              "Failed to save filter file: File too large (os error 27)");
    EXPECT_EQ(file_text(kept), "keep");
    // The size is refused before missing folders are made, so the parent folder new is never
    // created.
    EXPECT_EQ(save_filter_file(tree.path("new/over.ksearch"), over).error(),
              "Failed to save filter file: File too large (os error 27)");
    EXPECT_FALSE(std::filesystem::exists(tree.path("new")));
}

}  // namespace
}  // namespace kelvo::commands
