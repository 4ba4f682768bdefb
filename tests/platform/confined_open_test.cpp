/*
 * Runs one set of lookup cases through both `open_beneath` and `walk_beneath`, on the same
 * fixture: a workspace tree holding `dir/file.txt` and `top.txt`, and a separate tree holding a
 * secret. Links and ".." that resolve inside the root must open. Every path that resolves outside
 * must fail with EXDEV. Missing names must fail with ENOENT, a name below a file with ENOTDIR, a
 * link loop with ELOOP, and an embedded NUL with EINVAL. `make_parent_beneath` is tested on its
 * own, for creating folders and refusing to create through outside or dangling links.
 */
#include "platform/confined_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/open_path.h"
#include "support/temp_tree.h"

namespace kelvo::platform {
namespace {

using Opener = std::expected<UniqueFd, int> (*)(const ConfinedRoot&, std::string_view, int);

// Both ways of looking up must agree: the kernel's confined lookup and the walk that stands
// in for it where that call is refused.
class Beneath : public testing::TestWithParam<Opener> {
  protected:
    Beneath() {
        ws_.file("dir/file.txt", "inside");
        ws_.file("top.txt", "top");
        outside_.file("secret.txt", "secret");
        // `root_.path` is the canonical path of the workspace, and the absolute links in these
        // tests, along with the sibling folder, are built from it.
        root_ = *open_confined_root(*canonical_path(ws_.root()));
    }

    // The content of what `relative` opens to, or the error number.
    std::expected<std::string, int> content(std::string_view relative) {
        // At most 64 bytes are read. A failed read gives an empty string, so `content` reports
        // only the errors from opening.
        auto fd = GetParam()(root_, relative, O_RDONLY);
        if (!fd) return std::unexpected(fd.error());
        char buf[64];
        const ssize_t n = ::read(fd->get(), buf, sizeof buf);
        return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    }

    test::TempTree ws_;
    test::TempTree outside_;
    ConfinedRoot root_;
};

TEST_P(Beneath, FollowsLinksThatStayInside) {
    ws_.symlink("dir/file.txt", "rel-file");
    ws_.symlink("../top.txt", "dir/up-file");
    ws_.symlink("dir", "rel-dir");
    // An absolute link is accepted as long as its target lies within the root.
    ws_.symlink(root_.path + "/dir/file.txt", "abs-file");
    ws_.symlink("rel-file", "chain");
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"dir/file.txt", "inside"},     {"rel-file", "inside"}, {"dir/up-file", "top"},
        {"rel-dir/file.txt", "inside"}, {"abs-file", "inside"}, {"chain", "inside"},
        {"dir/../top.txt", "top"},
    };
    for (const auto& [relative, expected] : cases) {
        const auto got = content(relative);
        ASSERT_TRUE(got) << relative << ": error " << got.error();
        EXPECT_EQ(*got, expected) << relative;
    }
}

TEST_P(Beneath, RefusesEveryWayOut) {
    ws_.symlink(outside_.path("secret.txt"), "abs-out");
    ws_.symlink(outside_.root(), "abs-out-dir");
    // From `dir`, "../.." leaves the root, and the rest of the path reaches the other tree only
    // when both trees share a parent. Either way, the lookup has already left the root.
    ws_.symlink(
        "../../" + std::filesystem::path(outside_.root()).filename().string() + "/secret.txt",
        "dir/rel-out");
    ws_.symlink("..", "up");
    ws_.symlink("/", "slash");
    // A sibling folder whose name begins with the root's own name is still outside.
    const std::string sibling = root_.path + "-sibling";
    std::filesystem::create_directory(sibling);
    std::ofstream(sibling + "/x") << "x";
    ws_.symlink(sibling + "/x", "prefix-trick");
    for (const std::string_view relative :
         {"abs-out", "abs-out-dir/secret.txt", "dir/rel-out", "up/anything", "slash/etc/passwd",
          "..", "dir/../..", "prefix-trick"}) {
        const auto got = content(relative);
        ASSERT_FALSE(got) << relative << " opened " << *got;
        EXPECT_EQ(got.error(), EXDEV) << relative;
    }
    std::filesystem::remove_all(sibling);
}

TEST_P(Beneath, ReportsMissingNamesAndLoops) {
    ws_.symlink("loop-b", "loop-a");
    ws_.symlink("loop-a", "loop-b");
    ws_.symlink("missing", "dangling");
    EXPECT_EQ(content("missing").error(), ENOENT);
    EXPECT_EQ(content("dangling").error(), ENOENT);
    // Looking up a name below a regular file gives ENOTDIR.
    EXPECT_EQ(content("top.txt/below").error(), ENOTDIR);
    EXPECT_EQ(content("loop-a").error(), ELOOP);
    // The explicit length of 9 makes the NUL and the "x" part of the name.
    EXPECT_EQ(content(std::string_view("top.txt\0x", 9)).error(), EINVAL);
}

TEST_P(Beneath, EmptyPathOpensTheRoot) {
    // An empty relative path opens the root itself, as the inode comparison with `root_.path`
    // confirms.
    auto fd = GetParam()(root_, "", O_PATH | O_DIRECTORY);
    ASSERT_TRUE(fd);
    struct stat a, b;
    ASSERT_EQ(::fstat(fd->get(), &a), 0);
    ASSERT_EQ(::stat(root_.path.c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
}

// The name generator labels the two instances "Confined" and "Walk".
INSTANTIATE_TEST_SUITE_P(Lookups, Beneath, testing::Values(&open_beneath, &walk_beneath),
                         [](const auto& info) {
                             return info.param == &open_beneath ? "Confined" : "Walk";
                         });

TEST(MakeParentBeneath, CreatesMissingFoldersOnlyInside) {
    test::TempTree ws, outside;
    const auto root = *open_confined_root(*canonical_path(ws.root()));
    ws.symlink(outside.root(), "out");
    ws.file("file.txt");
    ws.symlink("nowhere", "dangling");

    // Both missing folders, `x` and `x/y`, are created, and the answer carries the last component,
    // "z.txt", in `name`.
    const auto made = make_parent_beneath(root, "x/y/z.txt");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "z.txt");
    EXPECT_TRUE(std::filesystem::is_directory(ws.path("x/y")));

    EXPECT_EQ(make_parent_beneath(root, "out/new/f.txt").error(), EXDEV);
    EXPECT_FALSE(std::filesystem::exists(outside.path("new")));
    EXPECT_EQ(make_parent_beneath(root, "file.txt/f.txt").error(), ENOTDIR);
    // A dangling link used as a parent gives EEXIST, and its target "nowhere" is not created
    // through it.
    EXPECT_EQ(make_parent_beneath(root, "dangling/f.txt").error(), EEXIST);
    EXPECT_FALSE(std::filesystem::exists(ws.path("nowhere")));
}

}  // namespace
}  // namespace kelvo::platform
