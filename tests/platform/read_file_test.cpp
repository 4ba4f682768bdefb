#include "platform/read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_tree.h"

namespace kelvo::platform {
namespace {

TEST(ReadRegularFile, ReadsWholeFilesThroughLinks) {
    test::TempTree tree;
    const std::string content(100000, 'x');
    tree.file("f.txt", content);
    tree.symlink("f.txt", "link");
    tree.file("empty");
    EXPECT_EQ(read_regular_file(tree.path("f.txt")), content);
    EXPECT_EQ(read_regular_file(tree.path("link")), content);
    EXPECT_EQ(read_regular_file(tree.path("empty")), "");
}

TEST(ReadRegularFile, RefusesWhatIsNotAFileOfBoundedSize) {
    test::TempTree tree;
    tree.file("ten", "0123456789");
    tree.dir("dir");
    ASSERT_EQ(::mkfifo(tree.path("fifo").c_str(), 0600), 0);  // reading it would block
    const std::pair<std::string, int> cases[] = {
        {tree.path("dir"), EISDIR},
        {tree.path("fifo"), EINVAL},
        {"/dev/null", EINVAL},
        {tree.path("missing"), ENOENT},
        {tree.path("ten") + std::string("\0x", 2), EINVAL},
    };
    for (const auto& [path, error] : cases) {
        const auto got = read_regular_file(path);
        ASSERT_FALSE(got) << path;
        EXPECT_EQ(got.error(), error) << path;
    }
    EXPECT_EQ(read_regular_file(tree.path("ten"), 10), "0123456789");
    EXPECT_EQ(read_regular_file(tree.path("ten"), 9).error(), EFBIG);
}

}  // namespace
}  // namespace kelvo::platform
