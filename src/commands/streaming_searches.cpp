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

CommandResult run_streaming_command(const ArgReader& reader, streaming::RunMode mode) {
    auto args = read_streaming_args(reader);
    if (!args) return std::unexpected(std::move(args.error()));

    const std::uint64_t limit = result_limit(args->limit, DEFAULT_ROOT_LIMIT);
    // Asked on every call: the set of processors this process may use can change.
    const unsigned threads = streaming_thread_count(platform::processor_count());
    const std::size_t per_round = folders_per_round(threads, args->roots.size());
    auto found = [&] {
        const streaming::RunScope run(args->run_id);
        return streaming::run_streaming_search({
            .filters = std::move(args->query.filters),
            .roots = std::move(args->roots),
            .run_id = run.id(),
            .limit = limit,
            .threads = threads,
            .folders_per_round = per_round,
            .mode = mode,
            .channel = std::move(args->channel),
        });
    }();

    if (!found) return std::unexpected(std::move(found.error()));
    if (mode == streaming::RunMode::stream_matches) return "null";
    std::string out;
    found->write_array(out);
    return out;
}

}  // namespace

CommandResult search_streaming_command(const ArgReader& args) {
    return run_streaming_command(args, streaming::RunMode::stream_matches);
}

CommandResult search_with_progress_command(const ArgReader& args) {
    return run_streaming_command(args, streaming::RunMode::collect_matches);
}

}  // namespace kelvo::commands
