// A run never enters another mounted file system below its roots: not one mounted before it
// began, nor one mounted while it runs, whether on a folder it has already queued or on one it
// has yet to list. Mounting needs root and a mount namespace of the test's own, so that nothing
// outlives it; where either is missing the test is skipped with its reason.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "message_log.h"
#include "streaming/run_ids.h"
#include "streaming/walk.h"
#include "support/temp_tree.h"

namespace kelvo::streaming {
namespace {

// Threads started before the unshare would stay in the old namespace and not see the mounts.
bool is_single_threaded() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Threads:")) return std::stoi(line.substr(8)) == 1;
    }
    return false;
}

// Bind mounts made by the test, undone before the trees are removed.
class Mounts {
  public:
    ~Mounts() {
        for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
            ::umount2(it->c_str(), MNT_DETACH);
        }
    }
    bool bind(const std::string& source, const std::string& target) {
        if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
        targets_.push_back(target);
        return true;
    }

  private:
    std::vector<std::string> targets_;
};

std::set<std::string> entry_paths(const test_support::MessageLog& channel) {
    std::set<std::string> paths;
    for (const auto& m : channel.parsed()) {
        if (m["event"] != "progress") continue;
        for (const auto& e : m["data"]["entries"]) paths.insert(e["path"].get<std::string>());
    }
    return paths;
}

TEST(StreamingSearchMounts, FileSystemsMountedBeforeOrDuringTheRunAreNotEntered) {
    if (!is_single_threaded())
        GTEST_SKIP() << "needs a process of its own (ctest runs each test alone)";
    if (::unshare(CLONE_NEWNS) != 0) {
        GTEST_SKIP() << "no mount namespace of its own: " << std::strerror(errno);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "mounts cannot be made private: " << std::strerror(errno);
    }
    test::TempTree other;  // the mounted file system
    other.file("secret.txt");
    other.file("sub/deeper.txt");
    test::TempTree tree;
    const std::string root = tree.root();
    tree.file("top.txt");
    tree.file("a/under_a.txt");
    tree.file("b/kept.txt");
    tree.file("b/c/under_c.txt");
    tree.dir("pre");
    test::TempTree outside;
    const std::string mounted_root = outside.dir("mnt");
    Mounts mounts;
    if (!mounts.bind(other.root(), tree.path("pre"))) {
        GTEST_SKIP() << "mounting is not allowed here: " << std::strerror(errno);
    }
    ASSERT_TRUE(mounts.bind(other.root(), mounted_root));

    // Mounted once the root has been listed: "a" is queued by then, "b/c" not yet listed.
    const FolderStep step = [&](FolderTask task, const search::CompiledFilters& filters,
                                std::uint64_t id, ListingHold hold,
                                const search::MountRoots& roots, BatchBoard* board) {
        FolderScan scan = scan_stream_folder(std::move(task), filters, id, hold, roots, board);
        if (scan.task.path == root) {
            EXPECT_TRUE(mounts.bind(other.root(), tree.path("a")));
            EXPECT_TRUE(mounts.bind(other.root(), tree.path("b/c")));
        }
        return scan;
    };
    auto channel = std::make_shared<test_support::MessageLog>();
    const RunScope run(std::nullopt);
    // Files only, so that no folder's metadata is read for its result. The second root is
    // itself a mount point, and is searched as any root is.
    auto answer = run_streaming_search(
        {
            .filters = {search::Filter{"file_only", {}, {}, {}}},
            .roots = {root, mounted_root},
            .channel = channel,
            .run_id = run.id(),
            .limit = 10000,
            .threads = 2,
            .folders_per_round = 1,
        },
        RunMode::emit_entries, {.step = step});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(entry_paths(*channel),
              (std::set<std::string>{tree.path("top.txt"), tree.path("b/kept.txt"),
                                     outside.path("mnt/secret.txt"),
                                     outside.path("mnt/sub/deeper.txt")}));
}

}  // namespace
}  // namespace kelvo::streaming
