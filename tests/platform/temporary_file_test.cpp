/*
 * Covers how atomic writes treat their temporary files. It checks which names count as write
 * temporaries, and that a writer killed mid-write leaves nothing when unnamed files exist. It also
 * checks that a named leftover is removed by the next atomic write in the folder, while a live
 * temporary and non-matching names stay.
 */
#include "platform/temporary_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/atomic_write.h"
#include "support/killed_while_writing.h"
#include "support/temp_tree.h"

namespace kelvo::platform {
namespace {

namespace fs = std::filesystem;

// The 1 MiB kill point; BIG is 8 MiB, so the writer is always still writing when it is stopped.
constexpr std::size_t WRITTEN_WHEN_KILLED = 1 << 20;
const std::string BIG(8 << 20, 'n');

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every name of the folder with its size.
std::map<std::string, std::uintmax_t> sizes_in(const std::string& folder) {
    std::map<std::string, std::uintmax_t> sizes;
    for (const auto& e : fs::directory_iterator(folder))
        sizes[e.path().filename().string()] = e.file_size();
    return sizes;
}

// An O_PATH descriptor of the folder, used as the folder argument of the *_at write and of
// TemporaryFile::create.
UniqueFd open_folder(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

TEST(WriteTemporaryName, OnlyTheExactPatternIsOne) {
    const std::pair<std::string_view, bool> cases[] = {
        {".kelvo-0123456789abcdef.tmp", true},
        {".kelvo-0123456789ABCDEF.tmp", false},
        {".kelvo-0123456789abcde.tmp", false},
        {".kelvo-0123456789abcdef0.tmp", false},
        {".kelvo-0123456789abcdeg.tmp", false},
        {"kelvo-0123456789abcdef.tmp", false},
        {".kelvo-0123456789abcdef.tmp~", false},
        {".kelvo-0123456789abcdef.txt", false},
        {"", false},
    };
    // Accepted pattern: ".kelvo-", exactly sixteen lowercase hex digits, then ".tmp" and nothing
    // after. Uppercase, fifteen or seventeen digits, a non-hex digit, a missing dot or another
    // ending all fail.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(is_write_temporary_name(name), expected) << name;
}

TEST(TemporaryFile, AWriterKilledHalfWayLeavesNothingWhereFilesNeedNoName) {
    test::TempTree tree;
    // Probes whether the folder's file system can create O_TMPFILE files; without them this case
    // does not apply.
    const int probe = ::open(tree.root().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) GTEST_SKIP() << "the temporary folder's file system has no unnamed files";
    ::close(probe);
    if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc to name an unnamed file by";

    tree.file("keep.txt", "old");
    const UniqueFd dir = open_folder(tree.root());
    ASSERT_TRUE(test::killed_while_writing(
        WRITTEN_WHEN_KILLED, [&] { (void)write_file_atomically_at(dir.get(), "keep.txt", BIG); }));
    // Only the untouched three-byte keep.txt may remain: no partial target and no temporary.
    EXPECT_EQ(sizes_in(tree.root()), (std::map<std::string, std::uintmax_t>{{"keep.txt", 3}}));
}

// Where a temporary file must be named from the start, a writer killed half-way leaves it;
// the next write in the folder removes it, but not the one a live writer is still filling,
// nor a name that is not of the pattern.
TEST(TemporaryFile, AStaleNamedOneGoesWithTheNextWriteAndALiveOneStays) {
    test::TempTree tree;
    tree.file("keep.txt", "old");
    // Starts and ends like a temporary but is not of the exact pattern, so cleanup must leave it.
    tree.file(".kelvo-notours.tmp", "user's");
    const UniqueFd dir = open_folder(tree.root());
    ASSERT_TRUE(test::killed_while_writing(WRITTEN_WHEN_KILLED, [&] {
        auto temp = TemporaryFile::create(dir.get(), TemporaryNaming::named);
        if (!temp) return;
        std::string_view rest = BIG;
        // Loops over partial writes; any error ends the writer early.
        while (!rest.empty()) {
            const ssize_t n = ::write(temp->fd(), rest.data(), rest.size());
            if (n <= 0) return;
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
    }));
    std::string stale;
    for (const auto& [name, size] : sizes_in(tree.root())) {
        if (!is_write_temporary_name(name)) continue;
        EXPECT_TRUE(stale.empty()) << "a second temporary file: " << name;
        // Exactly one pattern-named leftover, holding the bytes written before the kill.
        EXPECT_EQ(size, WRITTEN_WHEN_KILLED);
        stale = name;
    }
    ASSERT_FALSE(stale.empty());

    // Created before the atomic write, so that write's cleanup meets a temporary that is still
    // open.
    auto live = TemporaryFile::create(dir.get(), TemporaryNaming::named);
    ASSERT_TRUE(live);
    ASSERT_EQ(::write(live->fd(), "live", 4), 4);
    ASSERT_TRUE(write_file_atomically_at(dir.get(), "keep.txt", "new"));
    auto left = sizes_in(tree.root());
    EXPECT_FALSE(left.contains(stale));
    EXPECT_EQ(left.size(), 3u);  // keep.txt, .kelvo-notours.tmp and the live one
    EXPECT_EQ(slurp(tree.path("keep.txt")), "new");

    // Renaming the live temporary to other.txt keeps its four bytes under the new name and leaves
    // no temporary.
    ASSERT_TRUE(live->replace("other.txt"));
    EXPECT_EQ(sizes_in(tree.root()),
              (std::map<std::string, std::uintmax_t>{
                  {".kelvo-notours.tmp", 6}, {"keep.txt", 3}, {"other.txt", 4}}));
}

}  // namespace
}  // namespace kelvo::platform
