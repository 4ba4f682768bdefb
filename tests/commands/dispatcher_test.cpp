/*
 * Tests how the command dispatcher reads arguments and answers. A parameterized suite feeds each
 * command one malformed argument set and expects the exact error text, built by helpers that
 * follow the dispatcher's message format. Other tests cover unknown names, answers given before
 * start_call returns, ignored extra keys, cancel run ids against the shared streaming run globals,
 * and a task whose thread cannot start. Tests that write CURRENT_RUN_ID or CANCEL_RUN_ID put them
 * back to 0 at the end, so later tests do not see the values they set.
 */
#include <gtest/gtest.h>

#include "commands/recording.h"
#include "streaming/run_ids.h"
#include "task_runner.h"

namespace kelvo::test {
namespace {

using nlohmann::json;

// A query with an empty filter list, used where a command needs a readable query before the key
// under test is reached.
const json EMPTY_QUERY = {{"filters", json::array()}};

// One malformed call: the command name, its arguments as JSON or as a bytes payload, and the full
// error text it must answer.
struct ArgErrorCase {
    std::string command;
    std::variant<json, BytesPayload> args;
    std::string error;
};

// Builds the shared error format, so args_error("root", "list_subfolders", "x") gives "invalid
// args `root` for command `list_subfolders`: x".
std::string args_error(std::string_view key, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(reason);
}

// The reason for a missing key names the command and key again inside the outer format.
std::string missing(std::string_view key, std::string_view command) {
    return args_error(
        key, command,
        "command " + std::string(command) + " missing required key " + std::string(key));
}

// The reason when a command that reads named keys is sent a bytes payload instead of a JSON value.
std::string bytes_payload(std::string_view key, std::string_view command) {
    return args_error(key, command,
                      "command " + std::string(command) + " expected a value for key " +
                          std::string(key) + " but the IPC call used a bytes payload");
}

// Lets googletest print a failing case as the command and its arguments, showing "<bytes>" for a
// bytes payload.
void PrintTo(const ArgErrorCase& c, std::ostream* out) {
    *out << c.command << " "
         << (std::holds_alternative<json>(c.args) ? std::get<json>(c.args).dump() : "<bytes>");
}

class ArgumentErrors : public ::testing::TestWithParam<ArgErrorCase> {};

// Each case has exactly one bad key, with earlier keys valid where present, so the error must name
// that key: save_filter_file with a path but no content reports content.
TEST_P(ArgumentErrors, RejectTheCallWithTheFirstUnreadableKey) {
    const ArgErrorCase& c = GetParam();
    EXPECT_EQ(call(c.command, c.args), err(c.error));
}

// Ending of every error for a key read as an unsigned 64-bit id or count.
const std::string U64 = "an unsigned 64-bit integer";

// A negative integer is the right type but an out-of-range "invalid value", while a float, a
// string or a boolean is an "invalid type"; 5.0 parsed from text stays a float and is refused even
// though it is whole. An array in place of a map reads as every key missing, and a bytes payload
// reports the command's first key.
INSTANTIATE_TEST_SUITE_P(
    SyncCommands, ArgumentErrors,
    ::testing::Values(
        ArgErrorCase{
            "cancel_search", json{{"runId", -1}},
            args_error("runId", "cancel_search", "invalid value: integer `-1`, expected " + U64)},
        ArgErrorCase{"cancel_search", json{{"runId", 2.5}},
                     args_error("runId", "cancel_search",
                                "invalid type: floating point `2.5`, expected " + U64)},
        ArgErrorCase{"cancel_search", json::parse(R"({"runId": 5.0})"),
                     args_error("runId", "cancel_search",
                                "invalid type: floating point `5.0`, expected " + U64)},
        ArgErrorCase{
            "cancel_search", json{{"runId", "3"}},
            args_error("runId", "cancel_search", "invalid type: string \"3\", expected " + U64)},
        ArgErrorCase{
            "cancel_search", json{{"runId", true}},
            args_error("runId", "cancel_search", "invalid type: boolean `true`, expected " + U64)},
        ArgErrorCase{"cancel_search", BytesPayload{{1, 2}},
                     bytes_payload("runId", "cancel_search")},
        ArgErrorCase{"list_subfolders", json::object(), missing("root", "list_subfolders")},
        ArgErrorCase{"list_subfolders", json::array({"/"}), missing("root", "list_subfolders")},
        ArgErrorCase{
            "list_subfolders", json{{"root", nullptr}},
            args_error("root", "list_subfolders", "invalid type: null, expected a string")},
        ArgErrorCase{
            "list_subfolders", json{{"root", 5}},
            args_error("root", "list_subfolders", "invalid type: integer `5`, expected a string")},
        ArgErrorCase{
            "open_in_explorer", json{{"path", nullptr}},
            args_error("path", "open_in_explorer", "invalid type: null, expected a string")},
        ArgErrorCase{"save_filter_file", json::object(), missing("path", "save_filter_file")},
        ArgErrorCase{"save_filter_file", json{{"path", "/nonexistent/x.ksearch"}},
                     missing("content", "save_filter_file")},
        ArgErrorCase{
            "load_filter_file", json{{"path", json::array({"a"})}},
            args_error("path", "load_filter_file", "invalid type: sequence, expected a string")},
        ArgErrorCase{
            "list_workspace_entries", json{{"root", json::object()}},
            args_error("root", "list_workspace_entries", "invalid type: map, expected a string")},
        ArgErrorCase{"read_workspace_file", json{{"root", "/tmp"}},
                     missing("relativePath", "read_workspace_file")},
        ArgErrorCase{"write_workspace_file", json{{"root", "/tmp"}, {"relativePath", "a"}},
                     missing("content", "write_workspace_file")},
        ArgErrorCase{"create_workspace_entry",
                     json{{"root", "/tmp"}, {"relativePath", "a"}, {"isDir", "true"}},
                     args_error("isDir", "create_workspace_entry",
                                "invalid type: string \"true\", expected a boolean")},
        ArgErrorCase{"create_workspace_entry",
                     json{{"root", "/tmp"}, {"relativePath", "a"}, {"isDir", nullptr}},
                     args_error("isDir", "create_workspace_entry",
                                "invalid type: null, expected a boolean")},
        ArgErrorCase{"delete_workspace_entry", BytesPayload{},
                     bytes_payload("root", "delete_workspace_entry")}));

// Field names are matched by case, so "Filters" leaves `filters` missing inside the query; numbers
// given as strings such as "6" are not converted, and onEvent must be a channel, not null.
INSTANTIATE_TEST_SUITE_P(
    SearchCommands, ArgumentErrors,
    ::testing::Values(
        ArgErrorCase{"search", json::object(), missing("query", "search")},
        ArgErrorCase{"search", json{{"query", "abc"}},
                     args_error("query", "search",
                                "invalid type: string \"abc\", expected struct SearchQuery")},
        ArgErrorCase{"search", BytesPayload{}, bytes_payload("query", "search")},
        ArgErrorCase{"search_in_root", json{{"query", EMPTY_QUERY}},
                     missing("root", "search_in_root")},
        ArgErrorCase{
            "search_in_root", json{{"query", EMPTY_QUERY}, {"root", "/"}, {"limit", -5}},
            args_error("limit", "search_in_root", "invalid value: integer `-5`, expected " + U64)},
        ArgErrorCase{"search_folder_batch", json{{"query", EMPTY_QUERY}, {"folders", "a"}},
                     args_error("folders", "search_folder_batch",
                                "invalid type: string \"a\", expected a sequence")},
        ArgErrorCase{"search_folder_batch",
                     json{{"query", EMPTY_QUERY}, {"folders", json::array({"a", 1})}},
                     args_error("folders", "search_folder_batch",
                                "invalid type: integer `1`, expected a string")},
        ArgErrorCase{"search_folder_batch",
                     json{{"query", EMPTY_QUERY}, {"folders", json::array()}, {"threadLimit", 1.5}},
                     args_error("threadLimit", "search_folder_batch",
                                "invalid type: floating point `1.5`, expected " + U64)},
        ArgErrorCase{"search_streaming",
                     json{{"query", EMPTY_QUERY},
                          {"roots", json::array()},
                          {"threadLimit", "6"},
                          {"onEvent", CHANNEL_REFERENCE}},
                     args_error("threadLimit", "search_streaming",
                                "invalid type: string \"6\", expected " + U64)},
        ArgErrorCase{"search_streaming", json{{"query", EMPTY_QUERY}, {"roots", json::array()}},
                     missing("onEvent", "search_streaming")},
        ArgErrorCase{
            "search_streaming",
            json{{"query", EMPTY_QUERY}, {"roots", json::array()}, {"onEvent", nullptr}},
            args_error("onEvent", "search_streaming", "invalid type: null, expected a channel")},
        ArgErrorCase{"search_with_progress",
                     json{{"query", {{"Filters", json::array()}}}, {"roots", json::array()}},
                     args_error("query", "search_with_progress", "missing field `filters`")},
        ArgErrorCase{"search_with_progress", json{{"query", EMPTY_QUERY}, {"roots", nullptr}},
                     args_error("roots", "search_with_progress",
                                "invalid type: null, expected a sequence")}));

// Names that differ from a command by case, a trailing space or a character, and the empty name,
// are not handled and get no answer, leaving the reply to the shell.
TEST(Dispatcher, UnknownNamesAreLeftToTheShellUnanswered) {
    for (const std::string name : {"Search", "search ", "", "list_search_roots_", "searc"}) {
        const CallOutcome outcome = start_call(name, json::object());
        EXPECT_FALSE(outcome.handled) << name;
        EXPECT_FALSE(outcome.responder->answer()) << name;
    }
}

// A folder that does not exist lists as an empty array rather than an error, and the answer is
// present as soon as start_call returns.
TEST(Dispatcher, SynchronousCommandsAnswerBeforeReturning) {
    const CallOutcome outcome = start_call("list_subfolders", json{{"root", "/nonexistent-kelvo"}});
    EXPECT_TRUE(outcome.handled);
    EXPECT_EQ(outcome.responder->answer(), ok("[]"));
}

// list_search_roots reads no arguments, so a map, a bare number or a bytes payload all give the
// same answer; an unknown key beside a valid root changes nothing.
TEST(Dispatcher, ExtraKeysAndIgnoredArgumentsChangeNothing) {
    const Answer roots = call("list_search_roots", json::object());
    EXPECT_TRUE(roots.ok);
    EXPECT_EQ(call("list_search_roots", json{{"x", nullptr}}), roots);
    EXPECT_EQ(call("list_search_roots", json(5)), roots);
    EXPECT_EQ(call("list_search_roots", BytesPayload{{7}}), roots);
    EXPECT_EQ(call("list_subfolders", json{{"extra", 1}, {"root", "/nonexistent-kelvo"}}),
              ok("[]"));
}

// An absent or null runId is accepted and answered with null.
TEST(Dispatcher, CancelWithoutOrWithNullRunIdAnswersNull) {
    EXPECT_EQ(call("cancel_search", json::object()), ok("null"));
    EXPECT_EQ(call("cancel_search", json(nullptr)), ok("null"));
    EXPECT_EQ(call("cancel_search", json{{"runId", nullptr}}), ok("null"));
}

TEST(Dispatcher, OptionalUnsignedTakesTheWholeRange) {
    // A current run that a misread id would cancel: -0 read as absent would mark it.
    streaming::CURRENT_RUN_ID = 9;
    streaming::CANCEL_RUN_ID = 0;
    EXPECT_EQ(call("cancel_search", json::parse(R"({"runId": -0})")), ok("null"));
    EXPECT_EQ(streaming::CANCEL_RUN_ID, 0u) << "-0 is the id 0, which names no run";
    // 18446744073709551615 is the largest unsigned 64-bit value; reading it back exactly shows the
    // id is not narrowed on its way to CANCEL_RUN_ID.
    EXPECT_EQ(call("cancel_search", json::parse(R"({"runId": 18446744073709551615})")), ok("null"));
    EXPECT_EQ(streaming::CANCEL_RUN_ID, 18446744073709551615u);
    // Resets both globals so tests that follow start with no run and no cancel.
    streaming::CURRENT_RUN_ID = 0;
    streaming::CANCEL_RUN_ID = 0;
}

// A debounceMs of -1 fails argument reading; RUN_COUNTER and CURRENT_RUN_ID staying unchanged show
// that all arguments are read before a run id is taken.
TEST(Dispatcher, AnIllTypedStreamingCallStartsNoRun) {
    const std::uint64_t counter = streaming::RUN_COUNTER;
    const std::uint64_t current = streaming::CURRENT_RUN_ID;
    const Answer answer = call("search_streaming", json{{"query", EMPTY_QUERY},
                                                        {"roots", json::array()},
                                                        {"debounceMs", -1},
                                                        {"onEvent", CHANNEL_REFERENCE}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(streaming::RUN_COUNTER, counter);
    EXPECT_EQ(streaming::CURRENT_RUN_ID, current);
}

TEST(TaskRunner, AThreadThatCannotStartAnswersThePrefixAndTheReason) {
    auto responder = std::make_shared<RecordingResponder>();
    bool ran = false;
    // The last argument returns an error instead of running the Work it gets, so the task body
    // never runs and the responder receives the prefix followed by the reason.
    start_task(
        "Streaming task failed: ", responder, [&] { ran = true; },
        [](Work) -> std::expected<void, std::string> {
            return std::unexpected("Resource temporarily unavailable (os error 11)");
        });
    EXPECT_FALSE(ran);
    EXPECT_EQ(responder->answer(),
              err("Streaming task failed: Resource temporarily unavailable (os error 11)"));
}

}  // namespace
}  // namespace kelvo::test
