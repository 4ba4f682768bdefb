#include "platform/read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/link_swapper.h"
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

// What a caller that streams the file reads: everything up to its end, here at most a page.
std::string read_up_to_a_page(int fd) {
    std::string out(4096, '\0');
    std::size_t used = 0;
    while (used < out.size()) {
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
    }
    out.resize(used);
    return out;
}

// The path is looked at and then opened: a link swapped in between must not get a device
// (endless zeros) or a FIFO (a read that never ends) read as if it were the file checked.
TEST(OpenRegularFile, OnlyTheRegularFileIsReadWhileItsLinkIsSwapped) {
    test::TempTree tree;
    const std::string content = "twelve bytes";
    const std::string file = tree.file("real.txt", content);
    const std::string fifo = tree.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = tree.symlink(file, "link");

    // How often an open meets the file both times depends on the scheduling, so nothing here
    // counts them; that the file itself opens and reads is the first test's business.
    test::LinkSwapper swapper(link, {file, "/dev/zero", fifo});
    for (int i = 0; i < 2000; ++i) {
        const auto fd = open_regular_file(link);
        if (!fd) {
            ASSERT_EQ(fd.error(), EINVAL) << "open " << i;
            continue;
        }
        struct stat st;
        ASSERT_EQ(::fstat(fd->get(), &st), 0);
        ASSERT_TRUE(S_ISREG(st.st_mode)) << "open " << i;
        ASSERT_EQ(read_up_to_a_page(fd->get()), content) << "open " << i;
    }
}

}  // namespace
}  // namespace kelvo::platform
