#include "platform/entry_at.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include "support/temp_tree.h"

namespace kelvo::platform {
namespace {

// The walks that let go of a folder on their way down climb back to it through "..": a folder
// moved elsewhere meanwhile must not lead them into the folder it now lies in.
TEST(OpenFolderAbove, ReachesTheFolderLeftAndRefusesAnyOther) {
    test::TempTree tree;
    tree.dir("left/below");
    tree.dir("elsewhere");
    const auto left = open_at(AT_FDCWD, tree.path("left"), O_PATH | O_DIRECTORY);
    ASSERT_TRUE(left);
    const auto left_status = status_of(left->get());
    ASSERT_TRUE(left_status);
    const auto below = open_at(AT_FDCWD, tree.path("left/below"), O_PATH | O_DIRECTORY);
    ASSERT_TRUE(below);

    const auto up = open_folder_above(below->get(), *left_status, O_PATH, EXDEV);
    ASSERT_TRUE(up) << up.error();
    EXPECT_TRUE(status_of(up->get())->same_entry(*left_status));

    ASSERT_EQ(::rename(tree.path("left/below").c_str(), tree.path("elsewhere/below").c_str()), 0);
    const auto moved = open_folder_above(below->get(), *left_status, O_PATH, EXDEV);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), EXDEV);
}

}  // namespace
}  // namespace kelvo::platform
