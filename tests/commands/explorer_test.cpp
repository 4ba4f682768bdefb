/*
 * Tests open_in_explorer, file_uri and platform::launch_detached. open_in_explorer is given a
 * RecordingLauncher, which stores each list of alternative command lines instead of starting them
 * and can be told to fail. That shows which programs a call would try: for a file, a D-Bus
 * ShowItems call with xdg-open of its folder as fallback; for a folder, xdg-open alone. The
 * LaunchDetached tests start real programs under a fixed PATH and detect that a fallback ran by
 * waiting for a file it creates.
 */
#include "commands/explorer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/temp_tree.h"

namespace kelvo::commands {
namespace {

using Alternatives = std::vector<platform::CommandLine>;

// Records every set of alternatives it is asked to launch, even when it then answers with the
// failure set in failure.
class RecordingLauncher final : public Launcher {
  public:
    std::expected<void, std::string> launch(Alternatives alternatives) override {
        launched.push_back(std::move(alternatives));
        if (failure) return std::unexpected(*failure);
        return {};
    }
    std::vector<Alternatives> launched;
    std::optional<std::string> failure;
};

// The gdbus command line expected for a file: the URI goes inside a one-element array literal,
// "['URI']".
platform::CommandLine show_items(const std::string& uri) {
    return {"gdbus",
            "call",
            "--session",
            "--dest",
            "org.freedesktop.FileManager1",
            "--object-path",
            "/org/freedesktop/FileManager1",
            "--method",
            "org.freedesktop.FileManager1.ShowItems",
            "['" + uri + "']",
            ""};
}

TEST(OpenInExplorer, AFileIsShownSelectedElseItsFolderOpens) {
    test::TempTree tree;
    const std::string file = tree.file("my docs/it's.txt");
    RecordingLauncher launcher;
    // A quoted path with a ".." part reaches the file manager in its resolved form.
    EXPECT_EQ(open_in_explorer(" \"" + tree.path("my docs/../my docs/it's.txt") + "\" ", launcher),
              "null");
    // The file's folder is the fallback: one launch holding two alternatives, ShowItems first and
    // xdg-open of the folder second.
    const std::string folder = tree.path("my docs");
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0],
              (Alternatives{show_items(file_uri(file)), {"xdg-open", folder}}));
    // The space becomes %20 and the apostrophe %27 in the URI sent to the file manager.
    EXPECT_TRUE(file_uri(file).ends_with("/my%20docs/it%27s.txt"));
}

TEST(OpenInExplorer, AFolderIsOpened) {
    test::TempTree tree;
    const std::string folder = tree.dir("a");
    // The folder is reached through a symlink, yet xdg-open must receive the target folder.
    tree.symlink(folder, "link");
    RecordingLauncher launcher;
    EXPECT_EQ(open_in_explorer(tree.path("link"), launcher), "null");
    const std::vector<Alternatives> expected{{{"xdg-open", folder}}};
    EXPECT_EQ(launcher.launched, expected);
}

TEST(OpenInExplorer, ErrorsNameThePathOrTheStartFailure) {
    test::TempTree tree;
    const std::string file = tree.file("f.txt");
    const std::string folder = tree.dir("d");
    RecordingLauncher launcher;
    // A path of only whitespace is empty; "\"\"" loses its quotes and is reported as a path that
    // does not exist, with nothing after the colon; none of these errors reaches the launcher.
    EXPECT_EQ(open_in_explorer("  \t ", launcher).error(), "Path is empty");
    EXPECT_EQ(open_in_explorer("\"\"", launcher).error(), "Path does not exist: ");
    EXPECT_EQ(open_in_explorer(tree.path("gone.txt"), launcher).error(),
              "Path does not exist: " + tree.path("gone.txt"));
    EXPECT_TRUE(launcher.launched.empty());

    // With a failing launcher the error prefix tells a file from a folder, followed by the
    // launcher's own message.
    launcher.failure = "program not found";
    EXPECT_EQ(open_in_explorer(file, launcher).error(),
              "Failed to reveal file in Explorer: program not found");
    EXPECT_EQ(open_in_explorer(folder, launcher).error(),
              "Failed to open folder in Explorer: program not found");
}

TEST(FileUri, EncodesEverythingButUnreservedCharactersAndSlashes) {
    // Slashes and unreserved characters such as '-', '_', '.' and '~' stay; '%' itself becomes
    // %25, and each UTF-8 byte of é is escaped on its own.
    EXPECT_EQ(file_uri("/a b/c'd\"e/%/\xC3\xA9/x-y_z.~"),
              "file:///a%20b/c%27d%22e/%25/%C3%A9/x-y_z.~");
}

// Waits for a file that a started program writes; the program runs on its own.
bool appears(const std::string& path) {
    // Up to 500 checks 10 ms apart, about five seconds, since the started program runs on without
    // the test waiting for it.
    for (int i = 0; i < 500; ++i) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The programs are looked up along PATH, so these tests set their own: a caller's PATH may hold
// a folder this user cannot search, where a missing program is "permission denied" instead.
class LaunchDetached : public ::testing::Test {
  protected:
    void SetUp() override {
        // PATH is saved only when set, so TearDown can tell a value to restore from a variable to
        // remove.
        if (const char* path = std::getenv("PATH")) saved_path_ = path;
        ::setenv("PATH", "/usr/bin:/bin", 1);
    }
    void TearDown() override {
        if (saved_path_) {
            ::setenv("PATH", saved_path_->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
    }

  private:
    std::optional<std::string> saved_path_;
};

TEST_F(LaunchDetached, StartsTheFallbackWhenTheFirstProgramFails) {
    test::TempTree tree;
    const std::string marker = tree.path("fallback-ran");
    // "false" starts and exits with failure, so the second alternative must run and create the
    // marker.
    ASSERT_TRUE(platform::launch_detached({{"false"}, {"touch", marker}}));
    EXPECT_TRUE(appears(marker));
}

TEST_F(LaunchDetached, SkipsAProgramThatDoesNotExist) {
    test::TempTree tree;
    const std::string marker = tree.path("second-ran");
    // A program that cannot be found is skipped and the next alternative starts.
    ASSERT_TRUE(platform::launch_detached({{"kelvo-no-such-program"}, {"touch", marker}}));
    EXPECT_TRUE(appears(marker));
}

TEST_F(LaunchDetached, FailsWhenNothingCanStart) {
    // When the only alternative cannot start, the error is the reason from that attempt.
    EXPECT_EQ(platform::launch_detached({{"kelvo-no-such-program", "x"}}).error(),
              "program not found");
    // Arguments go to the program as they are: nothing is read by a shell.
    EXPECT_EQ(platform::launch_detached({{"kelvo-no-such-program; true"}}).error(),
              "program not found");
}

}  // namespace
}  // namespace kelvo::commands
