/*
 * Tests the search commands through the dispatcher's `call`, and the rule `choose_search_roots`
 * uses to pick search roots from filter rows. `query_of` and `row` build the JSON query a command
 * receives. `paths_of` parses an answer's JSON array and sorts its "path" fields, so the
 * comparisons do not depend on the order in which results come back. The tests cover where a
 * search starts (subfolder rows, then drive rows, then every drive), how `search_in_root` treats
 * the root text it is given, and how `search_folder_batch` treats its limit and the folders it
 * finds.
 */
#include "commands/whole_searches.h"

#include <gtest/gtest.h>

#include "commands/recording.h"
#include "support/temp_tree.h"

namespace kelvo::test {
namespace {

using nlohmann::json;
using search::Filter;
using search::SearchRoot;

json query_of(const std::vector<json>& rows) {
    return {{"filters", rows}};
}

// Every row has id 1. When no value is given, the "value" key is left out entirely rather than set
// to null.
json row(std::string type, std::optional<std::string> value = std::nullopt) {
    json r{{"id", 1}, {"type", std::move(type)}};
    if (value) r["value"] = *value;
    return r;
}

std::vector<std::string> paths_of(const Answer& answer) {
    std::vector<std::string> paths;
    // The answer text must be a JSON array of objects, each with a "path"; anything else makes the
    // parse or the lookup throw.
    for (const json& result : json::parse(answer.text)) paths.push_back(result["path"]);
    std::ranges::sort(paths);
    return paths;
}

TEST(ChooseSearchRoots, SubfoldersFirstThenDrivesThenEveryDrive) {
    TempTree tree;
    const std::string folder = tree.dir("data");
    const std::string file = tree.file("note.txt");
    // `all` is the expected answer whenever no row narrows the search, and `none` is the expected
    // answer when a drive is named that does not exist.
    const std::vector<SearchRoot> all = search::list_drive_roots();
    const std::vector<SearchRoot> none;

    struct Case {
        std::string name;
        std::vector<Filter> rows;
        std::vector<SearchRoot> expected;
    };
    // The table fixes these rules. A subfolder value is split on newlines and each line is
    // trimmed, so " folder \nfolder" gives the folder twice, and subfolder rows win over drive
    // rows. A subfolder that does not exist is ignored. The keyword "all" matches in any case, and
    // it wins whether it comes before or after a drive row. A blank drive value, or a drive row
    // with no value, also means every drive. A named drive that is missing gives no roots at all.
    // The row kind is compared case-sensitively, so "Drive" is not a drive row.
    const std::vector<Case> cases{
        {"no rows", {}, all},
        {"subfolder beats drive",
         {{"drive", "/"}, {"subfolder", " " + folder + " \n" + folder}},
         {{folder}, {folder}}},
        {"missing subfolder counts as absent",
         {{"subfolder", tree.path("gone")}, {"drive", "ALL"}},
         all},
        {"all after a drive", {{"drive", "/"}, {"drive", "all"}}, all},
        {"all before a missing drive", {{"drive", "All"}, {"drive", tree.path("gone")}}, all},
        {"blank drive value", {{"drive", "  "}}, all},
        {"drive without value", {{"drive", std::nullopt}}, all},
        {"missing drive", {{"drive", tree.path("gone")}}, none},
        {"not the keyword", {{"drive", "all drives"}}, none},
        {"kind is case-sensitive", {{"Drive", tree.path("gone")}}, all},
        {"trimmed, not tested for being a folder, kept twice",
         {{"drive", " " + file + "\t"}, {"drive", file}},
         {{file}, {file}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commands::choose_search_roots(c.rows), c.expected) << c.name;
}

// The `file_only` row keeps folders out of the answer, so `data/sub` itself is not listed. Its
// file still is, because the walk goes below the subfolder root, and `other/c.txt` lies outside
// that root.
TEST(SearchCommand, SearchesOnlyTheSubfolderRoots) {
    TempTree tree;
    tree.file("data/a.txt");
    tree.file("data/sub/b.txt");
    tree.file("other/c.txt");
    const Answer answer =
        call("search",
             json{{"query", query_of({row("subfolder", tree.path("data")), row("file_only")})}});
    ASSERT_TRUE(answer.ok) << answer;
    EXPECT_EQ(paths_of(answer),
              (std::vector<std::string>{tree.path("data/a.txt"), tree.path("data/sub/b.txt")}));
}

// With no roots there is nothing to walk: the answer is a successful empty array, not an error.
TEST(SearchCommand, ANamedDriveThatDoesNotExistFindsNothing) {
    TempTree tree;
    EXPECT_EQ(call("search", json{{"query", query_of({row("drive", tree.path("gone"))})}}),
              ok("[]"));
}

// The root is not trimmed or unquoted. A quoted root, or one with a leading space, names nothing
// and yields an empty success. The exact path yields the root folder itself as well as its file.
TEST(SearchInRootCommand, UsesTheRootExactlyAsReceived) {
    TempTree tree;
    tree.file("dir/a.txt");
    const json query = query_of({});
    EXPECT_EQ(
        call("search_in_root", json{{"query", query}, {"root", "\"" + tree.path("dir") + "\""}}),
        ok("[]"));
    EXPECT_EQ(call("search_in_root", json{{"query", query}, {"root", " " + tree.path("dir")}}),
              ok("[]"));
    EXPECT_EQ(paths_of(call("search_in_root", json{{"query", query}, {"root", tree.path("dir")}})),
              (std::vector<std::string>{tree.path("dir"), tree.path("dir/a.txt")}));
}

// The size is 1 because the file was written with the single byte "x".
TEST(SearchInRootCommand, ARootNamingAFileFindsThatFile) {
    TempTree tree;
    const std::string file = tree.file("report.pdf", "x");
    const Answer answer = call(
        "search_in_root", json{{"query", query_of({row("extension", "pdf")})}, {"root", file}});
    ASSERT_TRUE(answer.ok) << answer;
    const json results = json::parse(answer.text);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["path"], file);
    EXPECT_EQ(results[0]["size"], 1);
}

// A limit of 0 is treated as 1: of three matching files, only one comes back.
TEST(SearchInRootCommand, LimitZeroGivesOneMatch) {
    TempTree tree;
    for (const char* name : {"a", "b", "c"}) tree.file(std::string("dir/") + name);
    const Answer answer = call(
        "search_in_root",
        json{{"query", query_of({row("file_only")})}, {"root", tree.path("dir")}, {"limit", 0}});
    EXPECT_EQ(json::parse(answer.text).size(), 1u) << answer;
}

TEST(SearchFolderBatchCommand, NoFoldersGiveTheEmptyAnswer) {
    EXPECT_EQ(
        call("search_folder_batch", json{{"query", query_of({})}, {"folders", json::array()}}),
        ok(R"({"entries":[],"next_folders":[],"scanned_folders":0})"));
}

// The folder holds 1006 children: 1005 files and `sub`. With no limit given, entries stop at 1000.
// The subfolder is not entered in this call; it is handed back in `next_folders`, and one folder
// counts as scanned. The second call passes the same folder twice with both limits at 0: it gets
// one entry and counts two folders scanned.
TEST(SearchFolderBatchCommand, LimitDefaultsToOneThousandAndZeroGivesOne) {
    TempTree tree;
    const std::string folder = tree.dir("many");
    for (int i = 0; i < 1005; ++i) tree.file("many/f" + std::to_string(i));
    tree.dir("many/sub");
    const json query = query_of({});

    const json batch = json::parse(
        call("search_folder_batch", json{{"query", query}, {"folders", {folder}}}).text);
    EXPECT_EQ(batch["entries"].size(), 1000u);
    EXPECT_EQ(batch["next_folders"], json::array({tree.path("many/sub")}));
    EXPECT_EQ(batch["scanned_folders"], 1);

    const json one = json::parse(
        call(
            "search_folder_batch",
            json{{"query", query}, {"folders", {folder, folder}}, {"limit", 0}, {"threadLimit", 0}})
            .text);
    EXPECT_EQ(one["entries"].size(), 1u);
    EXPECT_EQ(one["scanned_folders"], 2);
}

}  // namespace
}  // namespace kelvo::test
