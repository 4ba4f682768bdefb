/*
 * Tests `write_file_atomically`, which answers success or an errno value. A replacement keeps the
 * old file's permission bits. Writing through a symlink changes the link's target and leaves the
 * link in place. No failure, whether at open or half-way through a write, may change the old
 * content or leave a temporary file behind. `slurp` reads a file's bytes, and `entries_in` counts
 * a folder's entries to detect leftovers.
 */
#include "platform/atomic_write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_tree.h"

namespace kelvo::platform {
namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t entries_in(const std::string& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(WriteFileAtomically, CreatesAndReplacesKeepingTheMode) {
    test::TempTree tree;
    const std::string path = tree.path("f.txt");
    ASSERT_TRUE(write_file_atomically(path, "first"));
    // The mode is changed between the writes, so the second write must carry 0751 over to the new
    // content.
    ASSERT_EQ(::chmod(path.c_str(), 0751), 0);
    ASSERT_TRUE(write_file_atomically(path, "second"));
    EXPECT_EQ(slurp(path), "second");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(entries_in(tree.root()), 1u);  // no temporary file left
}

TEST(WriteFileAtomically, WritesThroughALinkToItsTarget) {
    test::TempTree tree;
    tree.file("real/target.txt", "old");
    tree.symlink("real/target.txt", "link.txt");
    ASSERT_TRUE(write_file_atomically(tree.path("link.txt"), "new"));
    EXPECT_TRUE(fs::is_symlink(tree.path("link.txt")));
    EXPECT_EQ(slurp(tree.path("real/target.txt")), "new");
}

TEST(WriteFileAtomically, FailuresLeaveTheOldFileAndNoTemporary) {
    test::TempTree tree;
    tree.dir("folder");
    EXPECT_EQ(write_file_atomically(tree.path("folder"), "x").error(), EISDIR);
    EXPECT_EQ(write_file_atomically(tree.path("folder/"), "x").error(), EISDIR);
    EXPECT_EQ(write_file_atomically(tree.path("missing/f.txt"), "x").error(), ENOENT);
    // The path has an embedded NUL, so it is refused with EINVAL instead of being cut short to
    // "f".
    EXPECT_EQ(write_file_atomically(tree.path("f") + std::string("\0x", 2), "x").error(), EINVAL);
    EXPECT_TRUE(fs::is_empty(tree.path("folder")));

    // A write that fails half-way (here: past the process's file size limit, which binds
    // root too) must not cost the file its old content.
    const std::string path = tree.file("keep.txt", "old content");
    // The file size limit is lowered to 4 bytes. SIGXFSZ is ignored so that the oversized write
    // fails with EFBIG instead of killing the test process. Both are restored before the first
    // assertion, because a failing ASSERT returns from the test and would otherwise leave them in
    // place.
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto written = write_file_atomically(path, "much longer new content");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, old_handler);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), EFBIG);
    EXPECT_EQ(slurp(path), "old content");
    EXPECT_EQ(entries_in(tree.root()), 2u);  // folder and keep.txt
}

TEST(WriteFileAtomically, AFileThatMayNotBeWrittenStays) {
    // Root is not held to permission bits, so the refusal cannot be observed when running as root.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    test::TempTree tree;
    const std::string path = tree.file("locked.txt", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // The file's own 0444 mode refuses the write, even though its folder is writable.
    EXPECT_EQ(write_file_atomically(path, "new").error(), EACCES);
    EXPECT_EQ(slurp(path), "old");
    EXPECT_EQ(entries_in(tree.root()), 1u);
}

}  // namespace
}  // namespace kelvo::platform
