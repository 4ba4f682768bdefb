/*
 * Maps command names to handlers and decides on which thread each one runs. invoke_handler looks
 * the name up in the fixed COMMANDS table. A SyncCommand is run and answered at once, while a
 * TaskCommand is wrapped in a closure and given to start_task with its failure prefix. Either way,
 * run_command builds the ArgReader from the call and passes the handler's result to respond.
 */
#include "dispatcher.h"

#include <array>
#include <variant>

#include "commands/arg_reader.h"
#include "commands/cancel.h"
#include "commands/explorer.h"
#include "commands/filter_files.h"
#include "commands/listings.h"
#include "commands/streaming_searches.h"
#include "commands/whole_searches.h"
#include "commands/workspace_files.h"
#include "task_runner.h"

namespace kelvo {
namespace {

using CommandFn = CommandResult (*)(const ArgReader&);

// Answered inside the handler call, on the caller's thread.
struct SyncCommand {
    CommandFn run;
};

// Answered later from a thread of its own; `failure_prefix` opens the answer when that
// thread cannot be started.
struct TaskCommand {
    CommandFn run;
    std::string_view failure_prefix;
};

struct CommandEntry {
    std::string_view name;
    std::variant<SyncCommand, TaskCommand> kind;
};

// The five searches run as tasks, so their blocking scans never hold the caller's thread; every
// other command answers inline. command_names lists these rows in this order.
constexpr std::array<CommandEntry, 16> COMMANDS{{
    {"search", TaskCommand{commands::search_command, "Search task failed: "}},
    {"search_in_root",
     TaskCommand{commands::search_in_root_command, "Progressive search task failed: "}},
    {"search_folder_batch",
     TaskCommand{commands::search_folder_batch_command, "Folder batch task failed: "}},
    {"search_streaming",
     TaskCommand{commands::search_streaming_command, "Streaming task failed: "}},
    {"search_with_progress",
     TaskCommand{commands::search_with_progress_command, "Batch progress task failed: "}},
    {"cancel_search", SyncCommand{commands::cancel_search_command}},
    {"list_search_roots", SyncCommand{commands::list_search_roots_command}},
    {"list_subfolders", SyncCommand{commands::list_subfolders_command}},
    {"open_in_explorer", SyncCommand{commands::open_in_explorer_command}},
    {"save_filter_file", SyncCommand{commands::save_filter_file_command}},
    {"load_filter_file", SyncCommand{commands::load_filter_file_command}},
    {"list_workspace_entries", SyncCommand{commands::list_workspace_entries_command}},
    {"read_workspace_file", SyncCommand{commands::read_workspace_file_command}},
    {"write_workspace_file", SyncCommand{commands::write_workspace_file_command}},
    {"create_workspace_entry", SyncCommand{commands::create_workspace_entry_command}},
    {"delete_workspace_entry", SyncCommand{commands::delete_workspace_entry_command}},
}};

// Exact, case-sensitive names, no trimming or folding; a name of another length is ruled out
// by the length alone, and nothing is allocated.
const CommandEntry* find_command(std::string_view name) noexcept {
    for (const CommandEntry& entry : COMMANDS) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

void run_command(CommandFn run, const InvokeCall& call) {
    // The ArgReader reads from the call, so the call must live until the handler returns; the task
    // closure keeps its own moved copy for that.
    const ArgReader args(call.command, call.args, call.resolve_channel);
    respond(*call.responder, run(args));
}

void start_async(const TaskCommand& task, InvokeCall call) {
    // The responder is taken out before the call is moved into the closure: the arguments of
    // start_task may be evaluated in any order, so reading call.responder within that same
    // argument list could see a moved-from call.
    auto responder = call.responder;
    start_task(task.failure_prefix, std::move(responder),
               [run = task.run, call = std::move(call)] { run_command(run, call); });
}

}  // namespace

bool invoke_handler(InvokeCall call) {
    const CommandEntry* entry = find_command(call.command);
    if (entry == nullptr) return false;
    if (const auto* sync = std::get_if<SyncCommand>(&entry->kind)) {
        run_command(sync->run, call);
    } else {
        start_async(std::get<TaskCommand>(entry->kind), std::move(call));
    }
    return true;
}

std::vector<std::string_view> command_names() {
    std::vector<std::string_view> names;
    // One name per table row, so the size is known ahead.
    names.reserve(COMMANDS.size());
    for (const CommandEntry& entry : COMMANDS) names.push_back(entry.name);
    return names;
}

}  // namespace kelvo
