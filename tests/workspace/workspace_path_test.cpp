/*
 * Exercises the two entry points for user-supplied paths. resolve_workspace_path turns text into a
 * cleaned relative path, or refuses any ".." part with ESCAPE. validate_workspace_root turns text
 * into the canonical path of an existing folder together with an open handle. Each test loops over
 * a table of inputs and puts the input into every failure message.
 */
#include "workspace/workspace_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_tree.h"
#include "workspace/root.h"

namespace kelvo::workspace {
namespace {

constexpr std::string_view ESCAPE = "Path cannot escape workspace root";

TEST(ResolveWorkspacePath, CleansSpellingsOfOnePath) {
    for (const std::string_view text :
         {"a/b/c.txt", "/a/b/c.txt/", "//a/b/c.txt//", "./a/b/c.txt", "a/./b//c.txt"}) {
        const auto path = resolve_workspace_path(text);
        ASSERT_TRUE(path) << text << ": " << path.error();
        EXPECT_EQ(path->text(), "a/b/c.txt") << text;
    }
}

TEST(ResolveWorkspacePath, NamesTheRootWhenNothingIsLeft) {
    // Each of these spellings leaves no parts after cleaning, so it names the root.
    for (const std::string_view text : {"", "/", "//", ".", "./", "/./"}) {
        const auto path = resolve_workspace_path(text);
        ASSERT_TRUE(path) << text;
        EXPECT_TRUE(path->is_root()) << text << " -> " << path->text();
    }
}

TEST(ResolveWorkspacePath, RefusesParentParts) {
    // A ".." part is refused even when it would stay inside; "a/b/.." would name "a".
    for (const std::string_view text : {"..", "a/../b", "a/b/..", "/../x"}) {
        const auto path = resolve_workspace_path(text);
        // The streamed message is only evaluated when the assertion fails, that is when path holds
        // a value, so calling text() there is valid.
        ASSERT_FALSE(path) << text << " -> " << path->text();
        EXPECT_EQ(path.error(), ESCAPE) << text;
    }
}

// White space, "\" and ":" are ordinary characters of a Linux name.
TEST(ResolveWorkspacePath, TakesEveryOtherCharacterAsPartOfAName) {
    // "//server/share" loses its leading slashes like any other path, and only a part that is
    // exactly ".." counts as a parent, so "..a" and "..." are ordinary names.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {" lead.txt", " lead.txt"},
        {"trail.txt ", "trail.txt "},
        {"   ", "   "},
        {"a\\b", "a\\b"},
        {"a\\..\\b", "a\\..\\b"},
        {"C:", "C:"},
        {"C:/x", "C:/x"},
        {"//server/share/dir", "server/share/dir"},
        {"..a/b..", "..a/b.."},
        {"...", "..."},
    };
    for (const auto& [text, expected] : cases) {
        const auto path = resolve_workspace_path(text);
        ASSERT_TRUE(path) << text << ": " << path.error();
        EXPECT_EQ(path->text(), expected);
    }
}

TEST(ValidateWorkspaceRoot, AcceptsQuotedAndPaddedFolders) {
    test::TempTree tree;
    const std::string canonical = std::filesystem::canonical(tree.root()).string();
    // Surrounding spaces and quotes are stripped, including an unbalanced extra leading quote, and
    // a trailing "/." or "/" resolves to the same canonical folder.
    for (const std::string& text : {tree.root(), "  \"" + tree.root() + "\"  ",
                                    "\"\"" + tree.root() + "/.\"", tree.root() + "/"}) {
        const auto root = validate_workspace_root(text);
        ASSERT_TRUE(root) << text << ": " << root.error();
        EXPECT_EQ(root->path, canonical);
        EXPECT_TRUE(root->dir.valid());
    }
}

TEST(ValidateWorkspaceRoot, ResolvesLinksAndRelativeRoots) {
    test::TempTree tree;
    tree.dir("real");
    tree.symlink(tree.path("real"), "alias");
    const std::string canonical = std::filesystem::canonical(tree.path("real")).string();
    // A link to a folder is followed to its canonical target.
    EXPECT_EQ(validate_workspace_root(tree.path("alias"))->path, canonical);

    const auto previous = std::filesystem::current_path();
    // A relative root resolves against the current directory. That directory is restored before
    // any ASSERT, so a failure does not leave it changed for later tests.
    std::filesystem::current_path(tree.root());
    const auto relative = validate_workspace_root("real");
    std::filesystem::current_path(previous);
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->path, canonical);
}

TEST(ValidateWorkspaceRoot, ErrorTexts) {
    test::TempTree tree;
    tree.file("file.txt", "x");
    // Blank text and text made only of quotes both count as missing. An existing file is refused
    // before any OS error, and an embedded NUL (the two-byte "\0x") gives error 22.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Workspace root is required"},
        {" \t ", "Workspace root is required"},
        {"\"\"\"", "Workspace root is required"},
        {tree.path("file.txt"), "Workspace root must be an existing folder"},
        {tree.path("missing"),
         "Failed to access workspace root: No such file or directory (os error 2)"},
        {tree.path("file.txt/below"),
         "Failed to access workspace root: Not a directory (os error 20)"},
        {tree.root() + std::string("\0x", 2),
         "Failed to access workspace root: Invalid argument (os error 22)"},
    };
    for (const auto& [text, error] : cases) {
        const auto root = validate_workspace_root(text);
        ASSERT_FALSE(root) << text;
        EXPECT_EQ(root.error(), error) << text;
    }
}

}  // namespace
}  // namespace kelvo::workspace
