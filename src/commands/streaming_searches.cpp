/*
 * Turns the arguments of the two round-based search commands into one streaming job and runs it to
 * the end on the calling thread. read_streaming_args checks the arguments in a fixed order.
 * streaming_search_job then sizes the run from the processor and root counts and starts the run.
 * run_blocking_task runs the search and calls finish_run with the saved id. The two commands
 * differ only in the run mode they pass and in their answer: the text null, or the collected
 * matches as a JSON array.
 */
#include "commands/streaming_searches.h"

#include "commands/limits.h"
#include "platform/cpu.h"
#include "search/match_records.h"
#include "streaming/run_ids.h"
#include "streaming/walk.h"

namespace kelvo::commands {
namespace {

// The arguments of both commands, read in their order. `threadLimit`, `folderBatchSize` and
// `debounceMs` are read only so that an ill-typed value is refused; the back end sets those
// figures itself.
struct StreamingSearchArgs {
    search::SearchQuery query;
    std::vector<std::string> roots;
    std::optional<std::uint64_t> limit;
    std::optional<std::uint64_t> run_id;
    std::shared_ptr<streaming::Channel> channel;
};

// Stops at the first argument that fails, so when several are bad the page sees the error of the
// earliest one in this order.
std::expected<StreamingSearchArgs, std::string> read_streaming_args(const ArgReader& args) {
    auto query = args.query("query");
    if (!query) return std::unexpected(std::move(query.error()));
    auto roots = args.texts("roots");
    if (!roots) return std::unexpected(std::move(roots.error()));
    auto limit = args.optional_unsigned("limit");
    if (!limit) return std::unexpected(std::move(limit.error()));
    auto run_id = args.optional_unsigned("runId");
    if (!run_id) return std::unexpected(std::move(run_id.error()));
    for (const std::string_view unused : {"threadLimit", "folderBatchSize", "debounceMs"}) {
        if (auto value = args.optional_unsigned(unused); !value) {
            return std::unexpected(std::move(value.error()));
        }
    }
    auto channel = args.channel("onEvent");
    if (!channel) return std::unexpected(std::move(channel.error()));
    return StreamingSearchArgs{std::move(*query), std::move(*roots), *limit, *run_id,
                               std::move(*channel)};
}

std::expected<search::MatchRecords, std::string> run_blocking_task(
    streaming::StreamingSearchJob job, streaming::RunMode mode) {
    // Copied before the job is moved into the search, because the job is gone afterwards and
    // finish_run still needs the id.
    const std::uint64_t run_id = job.run_id;
    auto found = streaming::run_streaming_search(std::move(job), mode);
    // Called on error as well as on success, so a failed run still has its marks cleared; the
    // search's result is handed back unchanged.
    streaming::finish_run(run_id);
    return found;
}

// Reads the arguments, fixes the figures and makes the run current: the job that both
// commands hand to their blocking task.
std::expected<streaming::StreamingSearchJob, std::string> streaming_search_job(
    const ArgReader& reader) {
    auto args = read_streaming_args(reader);
    if (!args) return std::unexpected(std::move(args.error()));
    // Asked on every call: the set of processors this process may use can change.
    const unsigned threads = streaming_thread_count(platform::processor_count());
    // Reads the root count while args still holds the roots; they are moved into the job below.
    const std::size_t per_round = folders_per_round(threads, args->roots.size());
    const std::uint64_t limit = result_limit(args->limit, DEFAULT_ROOT_LIMIT);
    // The run is started only here, after every argument has been read, so a call with a bad
    // argument never makes a run current.
    return streaming::StreamingSearchJob{
        .filters = std::move(args->query.filters),
        .roots = std::move(args->roots),
        .channel = std::move(args->channel),
        .run_id = streaming::start_run(args->run_id),
        .limit = limit,
        .threads = threads,
        .folders_per_round = per_round,
    };
}

}  // namespace

std::expected<void, std::string> search_streaming_blocking_task(streaming::StreamingSearchJob job) {
    auto found = run_blocking_task(std::move(job), streaming::RunMode::emit_entries);
    if (!found) return std::unexpected(std::move(found.error()));
    return {};
}

std::expected<search::MatchRecords, std::string> search_with_progress_blocking_task(
    streaming::StreamingSearchJob job) {
    return run_blocking_task(std::move(job), streaming::RunMode::collect_results);
}

CommandResult search_streaming_command(const ArgReader& args) {
    auto job = streaming_search_job(args);
    if (!job) return std::unexpected(std::move(job.error()));
    auto done = search_streaming_blocking_task(std::move(*job));
    if (!done) return std::unexpected(std::move(done.error()));
    // The matches already went out in the messages, so the answer itself is the JSON literal null.
    return "null";
}

CommandResult search_with_progress_command(const ArgReader& args) {
    auto job = streaming_search_job(args);
    if (!job) return std::unexpected(std::move(job.error()));
    auto found = search_with_progress_blocking_task(std::move(*job));
    if (!found) return std::unexpected(std::move(found.error()));
    std::string out;
    found->write_array(out);
    return out;
}

}  // namespace kelvo::commands
