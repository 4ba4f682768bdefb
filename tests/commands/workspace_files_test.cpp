// The workspace commands reached through the dispatcher: arguments in their order, answers as
// the workspace gives them. The workspace's own rules are tested beside it.
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/recording.h"
#include "support/temp_tree.h"

namespace kelvo::test {
namespace {

using nlohmann::json;

// The `at` arguments quote the root and start the relative path with "/", yet the write and read
// still reach `notes/today.txt`. These commands therefore strip both, unlike `search_in_root`,
// which takes its root as received.
TEST(WorkspaceCommands, CreateWriteReadListAndDeleteThroughTheDispatcher) {
    TempTree tree;
    const std::string root = tree.dir("ws");
    const json at = {{"root", "\"" + root + "\""}, {"relativePath", "/notes/today.txt"}};

    EXPECT_EQ(call("create_workspace_entry",
                   json{{"root", root}, {"relativePath", "notes"}, {"isDir", true}}),
              ok("null"));
    json write = at;
    write["content"] = "hello\n";
    EXPECT_EQ(call("write_workspace_file", write), ok("null"));
    EXPECT_EQ(call("read_workspace_file", at), ok(R"("hello\n")"));

    const Answer listing = call("list_workspace_entries", json{{"root", root}});
    ASSERT_TRUE(listing.ok) << listing;
    const json entries = json::parse(listing.text);
    // The two entries are the `notes` folder and its file, with the file listed second.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1]["relative_path"], "notes/today.txt");

    EXPECT_EQ(call("create_workspace_entry",
                   json{{"root", root}, {"relativePath", "notes/today.txt"}, {"isDir", false}}),
              err("Entry already exists"));
    // The relative path "/" would name the root itself, and that is refused.
    EXPECT_EQ(call("delete_workspace_entry", json{{"root", root}, {"relativePath", "/"}}),
              err("Path cannot escape workspace root"));
    // Deleting a folder also deletes what it contains, which leaves the root empty.
    EXPECT_EQ(call("delete_workspace_entry", json{{"root", root}, {"relativePath", "notes"}}),
              ok("null"));
    EXPECT_TRUE(std::filesystem::is_empty(root));
}

}  // namespace
}  // namespace kelvo::test
