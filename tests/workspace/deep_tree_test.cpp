// Listing and deleting trees far deeper than a recursion per level or a descriptor per level
// can take: each runs on a small stack under a low limit of open files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "support/constrained.h"
#include "support/deep_tree.h"
#include "support/temp_tree.h"
#include "workspace/commands.h"

namespace kelvo::workspace {
namespace {

constexpr std::size_t DEPTH = 2000;
constexpr rlim_t FEW_OPEN_FILES = 64;

// Runs one command on a small stack with few descriptors allowed.
WorkspaceAnswer constrained(const std::function<WorkspaceAnswer()>& command) {
    std::optional<WorkspaceAnswer> answer;
    {
        const test::OpenFileLimit limit(FEW_OPEN_FILES);
        test::run_on_small_stack([&] { answer = command(); });
    }
    return *answer;
}

// Beside every hundredth folder of the chain: a file and a small side folder, so that the walk
// climbs back into folders with entries left.
void add_side_entries(int fd, std::size_t level) {
    if (level % 100 != 0) return;
    test::make_file_at(fd, "file");
    ASSERT_EQ(::mkdirat(fd, "side", 0777), 0);
    const int side = ::openat(fd, "side", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(side, 0);
    test::make_file_at(side, "inner");
    ::close(side);
}

TEST(DeepWorkspaceTree, ListingAnswersEveryEntryAtAnyDepth) {
    test::TempTree tree;
    const std::string chain = test::make_folder_chain(tree.root(), DEPTH, "d", add_side_entries);
    const auto listed = constrained([&] { return list_workspace_entries(tree.root()); });
    ASSERT_TRUE(listed) << listed.error();

    const auto entries = nlohmann::json::parse(*listed);
    const std::size_t sides = DEPTH / 100;
    ASSERT_EQ(entries.size(), DEPTH + 3 * sides);
    std::size_t deepest = 0, files = 0;
    for (const auto& e : entries) {
        const std::string relative = e["relative_path"];
        if (relative == chain) ++deepest;
        if (!e["is_dir"]) ++files;
    }
    EXPECT_EQ(deepest, 1u);
    EXPECT_EQ(files, 2 * sides);
}

TEST(DeepWorkspaceTree, DeleteRemovesTheWholeTree) {
    test::TempTree tree;
    test::make_folder_chain(tree.root(), DEPTH, "d", add_side_entries);
    tree.file("kept");
    const auto removed = constrained([&] { return delete_workspace_entry(tree.root(), "d"); });
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_EQ(*removed, "null");
    EXPECT_FALSE(std::filesystem::exists(tree.path("d")));
    EXPECT_TRUE(std::filesystem::exists(tree.path("kept")));
}

// Relative paths longer than the kernel takes in one call still name their entries.
TEST(DeepWorkspaceTree, EntriesBeyondThePathLimitAreReachedThroughTheirListedPaths) {
    test::TempTree tree;
    const std::string chain = test::make_folder_chain(tree.root(), 2200, "d", [](int fd, std::size_t level) {
        if (level == 2200) test::make_file_at(fd, "file");
    });
    const std::string file = chain + "/file";
    ASSERT_GT(file.size(), std::size_t{4096});

    const auto listed = list_workspace_entries(tree.root());
    ASSERT_TRUE(listed) << listed.error();
    std::size_t found = 0;
    for (const auto& e : nlohmann::json::parse(*listed)) found += e["relative_path"] == file;
    EXPECT_EQ(found, 1u);

    EXPECT_EQ(write_workspace_file(tree.root(), file, "deep").value_or("failed"), "null");
    EXPECT_EQ(read_workspace_file(tree.root(), file).value_or("failed"), "\"deep\"");
    EXPECT_EQ(create_workspace_entry(tree.root(), file, false).error(), "Entry already exists");
    EXPECT_EQ(delete_workspace_entry(tree.root(), file).value_or("failed"), "null");
    EXPECT_EQ(read_workspace_file(tree.root(), file).error().substr(0, 21), "File does not exist: ");
}

}  // namespace
}  // namespace kelvo::workspace
