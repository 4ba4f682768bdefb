// Runs the kelvo-invoke harness as a separate program, the way a developer or a script does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/temp_tree.h"

// The process environment, handed to the child so that it sees the same variables as the test.
extern char** environ;

namespace kelvo::test {
namespace {

using nlohmann::json;

// exit_code stays -1 when the spawn fails or the child ends without a normal exit. lines holds
// each line the child wrote to standard output.
struct HarnessRun {
    int exit_code = -1;
    std::vector<std::string> lines;
};

// The input goes into a file that becomes the child's standard input, and standard output goes to
// another file. The child is waited for before that file is read, so every line it wrote is
// present when the lines are collected.
HarnessRun run_harness(const std::string& input) {
    const TempTree tree;
    const std::string in_path = tree.file("harness-in.jsonl", input);
    const std::string out_path = tree.path("harness-out.jsonl");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // A compile-time definition naming the harness executable. posix_spawn does not search PATH,
    // so the path is used as given.
    const char* program = KELVO_INVOKE_PATH;
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    HarnessRun run;
    if (::posix_spawn(&pid, program, &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream out(out_path);
    for (std::string line; std::getline(out, line);) run.lines.push_back(line);
    return run;
}

// Keeps the lines whose id equals the given number, in output order. Lines with a null id never
// match. Each output line must parse as JSON, or parse throws and the test fails.
std::vector<std::string> lines_of(const HarnessRun& run, int id) {
    std::vector<std::string> lines;
    for (const std::string& line : run.lines) {
        if (json::parse(line)["id"] == id) lines.push_back(line);
    }
    return lines;
}

TEST(Harness, AnswersEachCallAndPassesTextsThroughUnchanged) {
    TempTree tree;
    tree.file("a.txt");
    // dump turns the root into a quoted, escaped JSON string that can be spliced into the raw
    // input text.
    const std::string root = json(tree.root()).dump();
    // The lines cover an unknown command, missing args, a bytes payload, null args, a blank line,
    // a streaming call with a channel placeholder, a channel given as a number, a batch call, a
    // line without cmd, and a final non-JSON line with no trailing newline.
    const std::string input =
        R"({"id": 1, "cmd": "Search", "args": {}})"
        "\n"
        R"({"id": 2, "cmd": "list_subfolders"})"
        "\n"
        R"({"id": 3, "cmd": "list_subfolders", "payload": "raw"})"
        "\n"
        R"({"id": 4, "cmd": "cancel_search", "args": null})"
        "\n"
        "\n"
        R"({"id": 5, "cmd": "search_streaming", "args": {"query": {"filters": [{"type": "file_only"}]}, "roots": [)" +
        root +
        R"(], "runId": 7, "onEvent": "$channel"}})"
        "\n"
        R"({"id": 6, "cmd": "search_streaming", "args": {"query": {"filters": []}, "roots": [], "onEvent": 5}})"
        "\n"
        R"({"id": 7, "cmd": "search_folder_batch", "args": {"query": {"filters": []}, "folders": []}})"
        "\n"
        R"({"id": 8, "args": {}})"
        "\n"
        "not a call";
    const HarnessRun run = run_harness(input);
    // The exit code is 0 even though several calls failed and one line was not JSON.
    EXPECT_EQ(run.exit_code, 0);

    // Synchronous calls are answered in input order, before the next line is read.
    ASSERT_GE(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[0], R"({"id":1,"err":"Command Search not found"})");
    EXPECT_EQ(run.lines[1],
              R"({"id":2,"err":"invalid args `root` for command `list_subfolders`: command )"
              R"(list_subfolders missing required key root"})");
    EXPECT_EQ(
        run.lines[2],
        R"({"id":3,"err":"invalid args `root` for command `list_subfolders`: command )"
        R"(list_subfolders expected a value for key root but the IPC call used a bytes payload"})");
    // From here on the answers' positions are not pinned, so lines are picked out by id.
    EXPECT_EQ(lines_of(run, 4), std::vector<std::string>{R"({"id":4,"ok":null})"});

    // The tree holds one file and the file_only filter keeps it, so completed reports one folder
    // and one result. The run's ok line follows its completed event.
    const std::vector<std::string> streamed = lines_of(run, 5);
    ASSERT_GE(streamed.size(), 3u);
    EXPECT_TRUE(streamed.front().starts_with(R"({"id":5,"event":{"event":"progress","data":{)"));
    EXPECT_EQ(streamed[streamed.size() - 2],
              R"({"id":5,"event":{"event":"completed","data":{"scannedFolders":1,)"
              R"("totalResults":1,"truncated":false}}})");
    EXPECT_EQ(streamed.back(), R"({"id":5,"ok":null})");

    // A number where the channel belongs is refused before any search starts, so only the error
    // line appears for this id.
    EXPECT_EQ(lines_of(run, 6),
              std::vector<std::string>{
                  R"({"id":6,"err":"invalid args `onEvent` for command `search_streaming`: )"
                  R"(invalid type: integer `5`, expected a channel"})"});
    EXPECT_EQ(lines_of(run, 7),
              std::vector<std::string>{
                  R"({"id":7,"ok":{"entries":[],"next_folders":[],"scanned_folders":0}})"});
    // Lines that are no call are answered in the same form, and the harness goes on.
    EXPECT_EQ(lines_of(run, 8),
              std::vector<std::string>{R"({"id":8,"err":"input line has no \"cmd\" text"})"});
    // The non-JSON line has no id to echo and is answered with a null id. The count of one shows
    // the blank line got no such answer.
    EXPECT_EQ(
        std::ranges::count(run.lines, R"({"id":null,"err":"input line is not a JSON object"})"), 1);
}

// 5000 open brackets exceed the accepted depth, whether they sit inside args or in the id itself.
// Each refused line is still answered, with a null id.
TEST(Harness, RefusesOverDeepNestingAndNulBytesWithACleanLine) {
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // The NUL byte joins ids 2 and 3 into one line, which is refused as a whole, so neither call
    // runs. The last line has no newline yet is still answered.
    const std::string input =
        R"({"id": 1, "cmd": "cancel_search", "args": {"runId": )" + deep + "}}\n" +
        R"({"id": )" + deep + R"(, "cmd": "cancel_search"})" + "\n" +
        R"({"id": 2, "cmd": "cancel_search"})" + std::string(1, '\0') + R"({"id": 3, "cmd": "x"})" +
        "\n" +
        R"({"id": 4, "cmd": "cancel_search"})";
    const HarnessRun run = run_harness(input);
    EXPECT_EQ(run.exit_code, 0);
    // Comparing the whole list also shows that no refused line produced any output beyond its
    // single error.
    EXPECT_EQ(run.lines, (std::vector<std::string>{
                             R"({"id":null,"err":"input line is nested too deeply"})",
                             R"({"id":null,"err":"input line is nested too deeply"})",
                             R"({"id":null,"err":"input line holds a NUL byte"})",
                             R"({"id":4,"ok":null})",
                         }));
}

}  // namespace
}  // namespace kelvo::test
