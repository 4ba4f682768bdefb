/*
 * Checks that real_mount_points turns mountinfo-style text into the mount points of real file
 * systems, and that list_mount_roots on the running machine puts the root first.
 */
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
    // Expected result: proc, devtmpfs and tmpfs are dropped and the malformed line is skipped. The
    // escaped \040 becomes a space, the twice-mounted /home appears once, and root comes first
    // although its line is third.
    EXPECT_EQ(real_mount_points(info), (std::vector<std::string>{"/", "/home", "/srv/my disk"}));
}

// One mount beside "/": is it a drive of its own?
TEST(Mounts, DesktopSessionMountsAreNotDrivesButNetworkFileSystemsAre) {
    const struct {
        const char* line;
        bool drive;
    } cases[] = {
        {"50 30 0:48 / /run/user/1000/doc rw - fuse.portal portal rw", false},
        {"51 30 0:49 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw", false},
        {"52 30 0:50 / /home/me/.gvfs rw - fuse.gvfs-fuse-daemon gvfs-fuse-daemon rw", false},
        {"53 1 0:51 / /snap/core/1 ro - squashfs /dev/loop0 ro", false},
        {"54 1 0:52 / /mnt/nfs rw - nfs4 server:/export rw", true},
        {"55 1 0:53 / /mnt/share rw - cifs //server/share rw", true},
        {"56 1 0:54 / /mnt/smb rw - smb3 //server/share rw", true},
        {"57 1 0:55 / /mnt/ssh rw - fuse.sshfs me@host: rw", true},
        {"58 1 8:17 / /media/usb rw - fuseblk /dev/sdb1 rw", true},
    };
    for (const auto& c : cases) {
        // The root line is always present, so the count is 1 when the mount beside it is not a
        // drive and 2 when it is.
        const std::string info = std::string("1 0 8:2 / / rw - ext4 /dev/sda2 rw\n") + c.line;
        EXPECT_EQ(real_mount_points(info).size(), c.drive ? 2U : 1U) << c.line;
    }
}

TEST(Mounts, ThisMachineListsRootFirst) {
    const auto roots = list_mount_roots();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.front(), "/");
    // /proc is a proc mount and must never be listed.
    for (const auto& r : roots) EXPECT_NE(r, "/proc");
}

}  // namespace
}  // namespace kelvo::platform
