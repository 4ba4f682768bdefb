#include "platform/mounts.h"

#include <gtest/gtest.h>

namespace kelvo::platform {
namespace {

TEST(Mounts, RealFileSystemsRootFirstEachOnce) {
    const std::string info =
        "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
        "30 1 8:1 / /srv/my\\040disk rw - ext4 /dev/sdb1 rw\n"
        "1 0 8:2 / / rw shared:1 - ext4 /dev/sda2 rw\n"
        "31 1 0:5 / /dev rw - devtmpfs udev rw\n"
        "40 1 8:3 / /home rw shared:2 master:1 - xfs /dev/sda3 rw\n"
        "41 1 8:3 / /home rw - xfs /dev/sda3 rw\n"
        "42 1 0:40 / /run rw - tmpfs tmpfs rw\n"
        "malformed line\n";
    EXPECT_EQ(real_mount_points(info), (std::vector<std::string>{"/", "/home", "/srv/my disk"}));
}

TEST(Mounts, ThisMachineListsRootFirst) {
    const auto roots = list_mount_roots();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.front(), "/");
    for (const auto& r : roots) EXPECT_NE(r, "/proc");
}

}  // namespace
}  // namespace kelvo::platform
