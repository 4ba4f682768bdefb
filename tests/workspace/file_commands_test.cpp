/*
 * Tests the workspace commands that read, write, create and delete entries, against a temporary
 * workspace with a second temporary folder beside it that plays the outside no command may touch.
 * Each command's answer is folded into one string, the JSON text on success or "error: " plus the
 * message, so every expectation compares whole answers. Cases cover JSON quoting of content, the
 * size cap, replacement that survives a kill, names that only look alike, a link swapped during a
 * read, and links inside the workspace that lead out of it, which every command must refuse with
 * the escape message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "json/json_writer.h"
#include "support/killed_while_writing.h"
#include "support/link_swapper.h"
#include "support/temp_tree.h"
#include "workspace/commands.h"

namespace kelvo::workspace {
namespace {

namespace fs = std::filesystem;

// The exact message a command answers when a path would reach outside the root, or, for delete,
// the root itself.
constexpr std::string_view ESCAPE = "Path cannot escape workspace root";
// The JSON text a command answers on success when it has nothing to return.
const std::string NULL_ANSWER = "null";

// Answers as text, so that a failed comparison shows both sides.
std::string error(std::string_view text) {
    // The prefix keeps an error from ever comparing equal to a success answer with the same text.
    return "error: " + std::string(text);
}
std::string outcome(const WorkspaceAnswer& answer) {
    return answer ? *answer : error(answer.error());
}

// Reads a file's bytes as they are on disk, through the host's streams rather than the commands
// under test; a missing file reads as an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A workspace and, beside it, a folder that no command may touch.
class WorkspaceFiles : public testing::Test {
  protected:
    // Both TempTree members are built before this body runs, so outside_ already exists here;
    // these two files, with the folder dir, are the three entries counted later.
    WorkspaceFiles() {
        secret_ = outside_.file("secret.txt", "keep");
        outside_.file("dir/inner.txt", "keep too");
    }
    // Checks both the contents and the entry count, so a command that added something outside
    // fails here as surely as one that overwrote a file.
    void expect_outside_untouched() {
        EXPECT_EQ(slurp(secret_), "keep");
        EXPECT_EQ(slurp(outside_.path("dir/inner.txt")), "keep too");
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(outside_.root()))
            ++count;
        EXPECT_EQ(count, 3u);  // secret.txt, dir, dir/inner.txt
    }
    // Each helper runs one command on ws_'s root and answers it through outcome().
    std::string read(std::string_view relative) {
        return outcome(read_workspace_file(ws_.root(), relative));
    }
    std::string write(std::string_view relative, std::string_view content) {
        return outcome(write_workspace_file(ws_.root(), relative, content));
    }
    std::string create(std::string_view relative, bool is_dir) {
        return outcome(create_workspace_entry(ws_.root(), relative, is_dir));
    }
    std::string remove(std::string_view relative) {
        return outcome(delete_workspace_entry(ws_.root(), relative));
    }
    const std::string& root() const { return ws_.root(); }

    // ws_ is the root every command is given; outside_ is a separate temporary folder that the
    // link tests point at.
    test::TempTree ws_;
    test::TempTree outside_;
    // Full path of outside_'s secret.txt, used as a link target that leads out of the workspace.
    std::string secret_;
};

// Content comes back as a JSON string: the quotes and line break escaped, the three bytes of a
// UTF-8 byte order mark kept as they are, and an empty file as two quotes.
TEST_F(WorkspaceFiles, ReadAnswersContentAsJsonString) {
    ws_.file("a/b.txt", "line \"one\"\n\xEF\xBB\xBFtwo");
    ws_.file("empty.txt");
    EXPECT_EQ(read("a/b.txt"), R"("line \"one\"\n)"
                                "\xEF\xBB\xBF"
                                R"(two")");
    EXPECT_EQ(read("empty.txt"), "\"\"");
}

TEST_F(WorkspaceFiles, ReadErrors) {
    ws_.file("bad.txt", "ok\xC3(");
    ws_.dir("folder");
    ws_.symlink("gone", "broken");
    ASSERT_EQ(::mkfifo(ws_.path("pipe").c_str(), 0600), 0);
    // A leading space and a backslash stay part of the name and are shown back in the message; a
    // dangling link counts as missing; the empty path names the root folder; content that is not
    // valid UTF-8 is refused.
    const std::pair<std::string, std::string> cases[] = {
        {" missing\\x.txt", error("File does not exist:  missing\\x.txt")},
        {"broken", error("File does not exist: broken")},
        {"folder", error("Cannot read directory contents as a file")},
        {"", error("Cannot read directory contents as a file")},
        {"bad.txt", error("Failed to read file: stream did not contain valid UTF-8")},
        // A FIFO would block the window forever if it were read.
        {"pipe", error("Failed to read file: Invalid argument (os error 22)")},
        {"../x", error(ESCAPE)},
    };
    for (const auto& [relative, expected] : cases) EXPECT_EQ(read(relative), expected) << relative;
}

// The path is looked at before it is opened for reading: a link swapped in between to a FIFO
// inside or a device outside must never be read as the file that was looked at.
TEST_F(WorkspaceFiles, ReadOfALinkBeingSwappedReadsOnlyTheFile) {
    ws_.file("real.txt", "twelve bytes");
    ASSERT_EQ(::mkfifo(ws_.path("pipe").c_str(), 0600), 0);
    ws_.symlink("real.txt", "link");
    // The read may land on any of the three targets, so each answer must be the regular file's
    // content, the FIFO's refusal as in ReadErrors, or /dev/zero refused as lying outside.
    const std::set<std::string> possible = {
        "\"twelve bytes\"",
        error("Failed to read file: Invalid argument (os error 22)"),
        error(ESCAPE),
    };
    test::LinkSwapper swapper(ws_.path("link"), {"real.txt", "pipe", "/dev/zero"});
    // Five hundred reads give the swapper many chances to flip the link between the look and the
    // open; ASSERT stops at the first answer outside the set.
    for (int i = 0; i < 500; ++i) {
        const std::string answer = read("link");
        ASSERT_TRUE(possible.contains(answer)) << "read " << i << ": " << answer;
    }
}

// A file one byte over 64 MiB is refused with the file-too-large error.
TEST_F(WorkspaceFiles, ReadRefusesFilesAboveTheCap) {
    const std::string big = ws_.file("big.bin");
    ASSERT_EQ(::truncate(big.c_str(), (64ll << 20) + 1), 0);  // sparse: costs no disk
    EXPECT_EQ(read("big.bin"), error("Failed to read file: File too large (os error 27)"));
}

// What the workspace writes it must be able to read back: content beyond the read's cap is
// refused before anything on disk changes, not even the folders on the way; at the cap it
// goes both ways.
TEST_F(WorkspaceFiles, WriteRefusesContentTheReadWouldRefuse) {
    // One byte past MAX_WORKSPACE_FILE_SIZE.
    std::string content(MAX_WORKSPACE_FILE_SIZE + 1, 'k');
    EXPECT_EQ(write("new/big.txt", content),
              error("Failed to write file: File too large (os error 27)"));
    EXPECT_TRUE(fs::is_empty(root()));

    // Trimmed to exactly the cap, the same content writes and reads back whole, merely wrapped in
    // quotes since 'k' needs no escaping.
    content.pop_back();
    EXPECT_EQ(write("new/big.txt", content), NULL_ANSWER);
    const auto back = read_workspace_file(root(), "new/big.txt");
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(*back == '"' + content + '"');  // not printed: 64 MiB
}

TEST_F(WorkspaceFiles, WriteCreatesFoldersAndReplacesContent) {
    EXPECT_EQ(write("x/y/z.txt", "first"), NULL_ANSWER);
    EXPECT_EQ(slurp(ws_.path("x/y/z.txt")), "first");
    const std::string path = ws_.path("x/y/z.txt");
    // The replacement must keep the old file's permission bits, 0640 here, rather than taking a
    // new file's default mode.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    EXPECT_EQ(write("/x//y/./z.txt/", "second"), NULL_ANSWER);
    EXPECT_EQ(slurp(path), "second");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(ws_.path("x/y")), fs::directory_iterator()), 1);
}

// A write killed half-way leaves the old file whole and nothing that the listing shows; a
// temporary file that a writer killed earlier left behind (here in sub) is not listed either,
// and the next write into its folder removes it.
TEST_F(WorkspaceFiles, AWriteKilledHalfWayLeavesNothingListed) {
    ws_.file("keep.txt", "old");
    ws_.file("sub/.kelvo-0123456789abcdef.tmp", "left by a writer killed before");
    // The child's file-size limit of 1 MiB cuts the 8 MiB content off partway, so the kill lands
    // in the middle of the write.
    ASSERT_TRUE(test::killed_while_writing(1 << 20, [&] {
        (void)write_workspace_file(root(), "keep.txt", std::string(8 << 20, 'n'));
    }));
    EXPECT_EQ(slurp(ws_.path("keep.txt")), "old");
    const auto listed = list_workspace_entries(root());
    ASSERT_TRUE(listed) << listed.error();
    std::vector<std::string> paths;
    for (const auto& entry : nlohmann::json::parse(*listed))
        paths.push_back(entry["relative_path"]);
    // Neither the leftover in sub nor whatever the killed write left at the root appears, only
    // these two entries in the listing's order.
    EXPECT_EQ(paths, (std::vector<std::string>{"sub", "keep.txt"}));

    EXPECT_EQ(write("keep.txt", "new"), NULL_ANSWER);
    EXPECT_EQ(write("sub/x.txt", "x"), NULL_ANSWER);
    // After one write at the root and one into sub, exactly three entries remain on disk: the old
    // leftover in sub is gone.
    std::vector<std::string> on_disk;
    for (const auto& e : fs::recursive_directory_iterator(root()))
        on_disk.push_back(fs::relative(e.path(), root()).string());
    std::ranges::sort(on_disk);
    EXPECT_EQ(on_disk, (std::vector<std::string>{"keep.txt", "sub", "sub/x.txt"}));
}

TEST_F(WorkspaceFiles, WriteErrorsLeaveTheOldFile) {
    ws_.dir("folder");
    ws_.file("file.txt", "old");
    // Writing to a folder, the root included as the empty path, fails with EISDIR; a file standing
    // where a parent folder is needed fails at folder creation with ENOTDIR.
    EXPECT_EQ(write("folder", "x"), error("Failed to write file: Is a directory (os error 21)"));
    EXPECT_EQ(write("", "x"), error("Failed to write file: Is a directory (os error 21)"));
    EXPECT_EQ(write("file.txt/below.txt", "x"),
              error("Failed to create directory: Not a directory (os error 20)"));
    // Cut at the NUL, the name would be "file.txt".
    EXPECT_EQ(write(std::string("file.txt\0.bak", 13), "x"),
              error("Failed to create directory: Invalid argument (os error 22)"));
    // None of the failed writes changed the existing file or put anything into folder.
    EXPECT_EQ(slurp(ws_.path("file.txt")), "old");
    EXPECT_TRUE(fs::is_empty(ws_.path("folder")));
}

TEST_F(WorkspaceFiles, WriteThroughLinksInsideReachesTheirTargets) {
    ws_.file("real/target.txt", "old");
    ws_.symlink("real/target.txt", "link.txt");
    ws_.symlink("real", "alias");
    ws_.symlink("real/new.txt", "dangling.txt");
    // Links inside the workspace are followed: the file link stays a link while its target is
    // replaced, the folder link leads into real, and the dangling link gets its target created.
    EXPECT_EQ(write("link.txt", "via link"), NULL_ANSWER);
    EXPECT_EQ(write("alias/other.txt", "via folder link"), NULL_ANSWER);
    EXPECT_EQ(write("dangling.txt", "made"), NULL_ANSWER);
    EXPECT_TRUE(fs::is_symlink(ws_.path("link.txt")));
    EXPECT_EQ(slurp(ws_.path("real/target.txt")), "via link");
    EXPECT_EQ(slurp(ws_.path("real/other.txt")), "via folder link");
    EXPECT_EQ(slurp(ws_.path("real/new.txt")), "made");
}

TEST_F(WorkspaceFiles, WriteCannotEscapeThroughLinks) {
    ws_.symlink(outside_.root(), "out");
    ws_.symlink(secret_, "secret-link");
    ws_.symlink(outside_.path("fresh.txt"), "dangling-out");
    ws_.dir("sub");
    // sub/up climbs from sub past the root into the shared temporary folder and then into outside_
    // by name, so a relative link must be refused just as an absolute one is.
    ws_.symlink("../../" + fs::path(outside_.root()).filename().string(), "sub/up");
    for (const std::string_view relative :
         {"out/secret.txt", "out/new/file.txt", "secret-link", "dangling-out", "sub/up/secret.txt"})
        EXPECT_EQ(write(relative, "overwritten"), error(ESCAPE)) << relative;
    expect_outside_untouched();
}

// A created file is empty, and missing parent folders are made for files as for folders.
TEST_F(WorkspaceFiles, CreateFilesAndFolders) {
    EXPECT_EQ(create("a/b", true), NULL_ANSWER);
    EXPECT_TRUE(fs::is_directory(ws_.path("a/b")));
    EXPECT_EQ(create("c/d/e.txt", false), NULL_ANSWER);
    EXPECT_TRUE(fs::is_regular_file(ws_.path("c/d/e.txt")));
    EXPECT_EQ(fs::file_size(ws_.path("c/d/e.txt")), 0u);
}

TEST_F(WorkspaceFiles, CreateNeverTouchesWhatExists) {
    ws_.file("file.txt", "content");
    ws_.dir("folder");
    ws_.symlink("nowhere.txt", "dangling");
    for (const bool is_dir : {false, true}) {
        // The empty path and "/" both name the root, which exists; a dangling link counts as
        // existing, and its target must not be made.
        for (const std::string_view relative : {"file.txt", "folder", "dangling", "", "/"}) {
            EXPECT_EQ(create(relative, is_dir), error("Entry already exists"))
                << relative << " is_dir=" << is_dir;
        }
    }
    EXPECT_EQ(slurp(ws_.path("file.txt")), "content");
    EXPECT_FALSE(fs::exists(ws_.path("nowhere.txt")));
    EXPECT_TRUE(fs::is_empty(ws_.path("folder")));
}

TEST_F(WorkspaceFiles, CreateErrors) {
    ws_.file("file.txt");
    // The message tells the failing step apart: for a file the parent folder is made first, for a
    // folder the folder itself; a name with a NUL is refused with EINVAL rather than cut, so no
    // entry a appears.
    EXPECT_EQ(create("file.txt/new.txt", false),
              error("Failed to create parent folder: Not a directory (os error 20)"));
    EXPECT_EQ(create("file.txt/new", true),
              error("Failed to create folder: Not a directory (os error 20)"));
    EXPECT_EQ(create(std::string("a\0b", 3), false),
              error("Failed to create parent folder: Invalid argument (os error 22)"));
    EXPECT_FALSE(fs::exists(ws_.path("a")));
}

TEST_F(WorkspaceFiles, CreateCannotEscapeThroughLinks) {
    ws_.symlink(outside_.root(), "out");
    for (const bool is_dir : {false, true}) {
        // Paths one to three levels below the out link are refused for both kinds, so neither the
        // entry nor any folder on the way is made outside.
        for (const std::string_view relative : {"out/new", "out/dir/new", "out/x/y/z"})
            EXPECT_EQ(create(relative, is_dir), error(ESCAPE)) << relative;
    }
    expect_outside_untouched();
}

// Names that differ only where Windows rules would trim or split them: each must be
// reached by exactly the path the listing gives it, and nothing else through that path.
TEST_F(WorkspaceFiles, NamesThatLookAlikeNeverAliasEachOther) {
    // Each pair differs only by a leading or trailing space, a slash against a backslash, a
    // drive-like colon or a control character; "a/b" and " /x" become files inside the folders a
    // and " ".
    const std::pair<std::string, std::string> files[] = {
        {"lead.txt", "plain lead"}, {" lead.txt", "spaced lead"},
        {"trail.txt", "plain trail"}, {"trail.txt ", "spaced trail"},
        {"a/b", "slash"}, {"a\\b", "backslash"},
        {"C:", "colon"}, {" /x", "in a folder named by a space"},
        {"tab\tname", "tab"}, {"line\nbreak", "line"},
    };
    for (const auto& [name, content] : files) ws_.file(name, content);

    const auto listed = list_workspace_entries(ws_.root());
    ASSERT_TRUE(listed) << listed.error();
    // Counts the ten files only, since is_dir skips the folders a and " ".
    std::size_t files_listed = 0;
    for (const auto& entry : nlohmann::json::parse(*listed)) {
        const std::string relative = entry["relative_path"];
        if (entry["is_dir"]) continue;
        ++files_listed;
        std::string quoted;
        // The expected answer is the host's bytes at that path, quoted by the program's own JSON
        // writer, so each listed name must reach exactly its own file.
        json::append_json_string(quoted, slurp(ws_.path(relative)));
        EXPECT_EQ(read(relative), quoted) << relative;
    }
    EXPECT_EQ(files_listed, std::size(files));

    // Each command then touches only its own look-alike: the spaced file changes while its plain
    // twin keeps its content, and so on for each pair.
    EXPECT_EQ(write("trail.txt ", "new"), NULL_ANSWER);
    EXPECT_EQ(remove(" lead.txt"), NULL_ANSWER);
    EXPECT_EQ(remove("a\\b"), NULL_ANSWER);
    EXPECT_EQ(create("C:", false), error("Entry already exists"));
    EXPECT_EQ(slurp(ws_.path("trail.txt ")), "new");
    EXPECT_EQ(slurp(ws_.path("trail.txt")), "plain trail");
    EXPECT_FALSE(fs::exists(ws_.path(" lead.txt")));
    EXPECT_EQ(slurp(ws_.path("lead.txt")), "plain lead");
    EXPECT_FALSE(fs::exists(ws_.path("a\\b")));
    EXPECT_EQ(slurp(ws_.path("a/b")), "slash");
    EXPECT_EQ(slurp(ws_.path("C:")), "colon");
}

TEST_F(WorkspaceFiles, DeleteFilesFoldersAndLinks) {
    ws_.file("f.txt");
    ws_.file("tree/a/b/c.txt");
    ws_.file("tree/d.txt");
    ws_.file("kept/inside.txt", "x");
    ws_.symlink("kept", "folder-link");
    // A whole tree goes in one delete, and the folder link goes as a link, leaving kept and its
    // file.
    EXPECT_EQ(remove("f.txt"), NULL_ANSWER);
    EXPECT_EQ(remove("tree"), NULL_ANSWER);
    EXPECT_EQ(remove("folder-link"), NULL_ANSWER);
    EXPECT_FALSE(fs::exists(ws_.path("f.txt")));
    EXPECT_FALSE(fs::exists(ws_.path("tree")));
    EXPECT_FALSE(fs::is_symlink(ws_.path("folder-link")));
    EXPECT_EQ(slurp(ws_.path("kept/inside.txt")), "x");
    // Deleting an entry already gone answers that it does not exist.
    EXPECT_EQ(remove("tree"), error("Entry does not exist"));
}

TEST_F(WorkspaceFiles, DeleteErrors) {
    ws_.symlink("gone", "broken");
    // A missing entry and a path below one answer the same; every spelling of the root, including
    // a/.. which climbs back to it, is refused as an escape.
    const std::pair<std::string_view, std::string> cases[] = {
        {"missing", error("Entry does not exist")},
        {"missing/below", error("Entry does not exist")},
        // The root itself would be the whole workspace.
        {"", error(ESCAPE)},
        {"//", error(ESCAPE)},
        {".", error(ESCAPE)},
        {"a/..", error(ESCAPE)},
    };
    for (const auto& [relative, expected] : cases)
        EXPECT_EQ(remove(relative), expected) << relative;
    // Cut at the NUL, the name would be "kept.txt".
    ws_.file("kept.txt");
    // With the NUL kept, no entry has that name: nothing is deleted and kept.txt stays.
    EXPECT_EQ(remove(std::string("kept.txt\0x", 10)), error("Entry does not exist"));
    EXPECT_TRUE(fs::exists(ws_.path("kept.txt")));
    EXPECT_TRUE(fs::is_directory(root()));
}

TEST_F(WorkspaceFiles, DeleteRemovesADanglingLinkItselfAndCreateStillRefusesIt) {
    ws_.symlink("gone", "broken");
    ws_.symlink(outside_.path("gone"), "broken-outside");
    // Both commands look at a dangling link itself: create refuses the existing name without
    // making gone, and delete removes the link even when its target would lie outside.
    EXPECT_EQ(create("broken", false), error("Entry already exists"));
    EXPECT_FALSE(fs::exists(ws_.path("gone")));
    for (const std::string_view relative : {"broken", "broken-outside"}) {
        EXPECT_EQ(remove(relative), NULL_ANSWER) << relative;
        EXPECT_FALSE(fs::is_symlink(ws_.path(relative))) << relative;
        EXPECT_EQ(remove(relative), error("Entry does not exist")) << relative;
    }
    expect_outside_untouched();
}

// A link that cannot be removed is named by what it leads to, as its target would be.
TEST_F(WorkspaceFiles, ALinkThatCannotBeDeletedIsNamedByItsTarget) {
    // Root can remove entries from a folder without write permission, so there the expected errors
    // would not come.
    if (::geteuid() == 0) GTEST_SKIP() << "root may remove entries of any folder";
    ws_.file("target/file.txt");
    ws_.dir("locked");
    ws_.symlink("../target", "locked/to-folder");
    ws_.symlink("../target/file.txt", "locked/to-file");
    ws_.symlink("../gone", "locked/to-nothing");
    // 0555 takes write permission away from locked, so removing any link inside it fails with
    // EACCES.
    ASSERT_EQ(::chmod(ws_.path("locked").c_str(), 0555), 0);
    // The link to a folder is named a folder, while the link to a file and the dangling link are
    // named files.
    const std::pair<std::string_view, std::string> cases[] = {
        {"locked/to-folder", error("Failed to delete folder: Permission denied (os error 13)")},
        {"locked/to-file", error("Failed to delete file: Permission denied (os error 13)")},
        {"locked/to-nothing", error("Failed to delete file: Permission denied (os error 13)")},
    };
    for (const auto& [relative, expected] : cases) {
        EXPECT_EQ(remove(relative), expected) << relative;
        EXPECT_TRUE(fs::is_symlink(ws_.path(relative))) << relative;
    }
    EXPECT_TRUE(fs::exists(ws_.path("target/file.txt")));
    // Write permission is given back so that TempTree's removal can empty locked.
    ASSERT_EQ(::chmod(ws_.path("locked").c_str(), 0755), 0);
}

TEST_F(WorkspaceFiles, DeleteNeverFollowsLinksOutside) {
    ws_.symlink(outside_.root(), "out");
    ws_.file("tree/file.txt");
    ws_.symlink(outside_.root(), "tree/out-link");
    ws_.symlink(secret_, "tree/secret-link");
    // Paths through the out link are refused for files and folders alike, so nothing outside is
    // deleted.
    for (const std::string_view relative : {"out/secret.txt", "out/dir", "out/dir/inner.txt"})
        EXPECT_EQ(remove(relative), error(ESCAPE)) << relative;
    // Links are removed as links, with their folder, and their targets stay.
    EXPECT_EQ(remove("tree"), NULL_ANSWER);
    EXPECT_EQ(remove("out"), NULL_ANSWER);
    EXPECT_FALSE(fs::exists(ws_.path("tree")));
    EXPECT_FALSE(fs::is_symlink(ws_.path("out")));
    expect_outside_untouched();
}

}  // namespace
}  // namespace kelvo::workspace
