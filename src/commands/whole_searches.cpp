/*
 * Serves the three searches that answer once, with all their matches. Each command reads its
 * arguments in order and returns the first failure. It then runs the scan on the calling thread
 * and writes the results as JSON. search picks its roots from the query's own rows through
 * choose_search_roots, search_in_root takes one root from the caller, and search_folder_batch
 * passes a list of folders and a thread limit to the batch search.
 */
#include "commands/whole_searches.h"

#include "commands/limits.h"
#include "platform/stat.h"
#include "platform/text.h"
#include "search/folder_batch.h"
#include "search/result.h"
#include "search/scan_roots.h"

namespace kelvo::commands {
namespace {

constexpr std::string_view DRIVE_KIND = "drive";

// Compares the three bytes without regard to ASCII case, so "all", "ALL" and "All" all match;
// padding is not accepted here, but drive_values has already trimmed its values.
bool is_all_keyword(std::string_view value) noexcept {
    return value.size() == 3 && platform::ascii_lower(value[0]) == 'a' &&
           platform::ascii_lower(value[1]) == 'l' && platform::ascii_lower(value[2]) == 'l';
}

// The trimmed, non-empty values of the drive rows, in row order. The views point into the filters'
// strings, so the filters must outlive the result.
std::vector<std::string_view> drive_values(std::span<const search::Filter> filters) {
    std::vector<std::string_view> values;
    for (const search::Filter& row : filters) {
        // Rows of another type and drive rows with no value are skipped; a value made only of
        // white space is dropped after trimming.
        if (row.type != DRIVE_KIND || !row.value) continue;
        const std::string_view value = platform::trim_white_space(*row.value);
        if (!value.empty()) values.push_back(value);
    }
    return values;
}

std::string results_json(const std::vector<search::SearchResult>& results) {
    std::string out;
    search::write_search_results(results, out);
    return out;
}

}  // namespace

std::vector<search::SearchRoot> choose_search_roots(std::span<const search::Filter> filters) {
    auto subfolders = search::subfolder_roots(filters);
    // The subfolder rows win outright: once one root comes back, the drive rows are never looked
    // at.
    if (auto first = subfolders.next()) {
        std::vector<search::SearchRoot> roots{std::move(*first)};
        while (auto root = subfolders.next()) roots.push_back(std::move(*root));
        return roots;
    }
    const std::vector<std::string_view> drives = drive_values(filters);
    // For example, drive values "C:\" and "All" give every drive, not C: alone.
    if (drives.empty() || std::ranges::any_of(drives, is_all_keyword)) {
        return search::list_drive_roots();
    }
    std::vector<search::SearchRoot> roots;
    for (const std::string_view drive : drives) {
        // A drive whose metadata cannot be read is left out without an error; if none can be read,
        // the result is empty.
        if (platform::path_metadata(drive, platform::FollowLinks::yes)) {
            roots.push_back({std::string(drive)});
        }
    }
    return roots;
}

std::vector<search::SearchResult> search_blocking_task(std::vector<search::Filter> filters,
                                                       std::vector<search::SearchRoot> roots) {
    return search::scan_roots(std::move(filters), std::move(roots), SEARCH_LIMIT);
}

std::vector<search::SearchResult> search_in_root_blocking_task(std::vector<search::Filter> filters,
                                                               std::string root,
                                                               std::uint64_t limit) {
    // The root is used exactly as received: a quoted or padded text names no file.
    if (!platform::path_metadata(root, platform::FollowLinks::yes)) return {};
    std::vector<search::SearchRoot> roots{{std::move(root)}};
    return search::scan_roots(std::move(filters), std::move(roots), limit);
}

CommandResult search_command(const ArgReader& args) {
    auto query = args.query("query");
    if (!query) return std::unexpected(std::move(query.error()));
    // Roots are chosen while the query still holds its filters, which are moved into the search on
    // the next line.
    std::vector<search::SearchRoot> roots = choose_search_roots(query->filters);
    return results_json(search_blocking_task(std::move(query->filters), std::move(roots)));
}

CommandResult search_in_root_command(const ArgReader& args) {
    auto query = args.query("query");
    if (!query) return std::unexpected(std::move(query.error()));
    auto root = args.text("root");
    if (!root) return std::unexpected(std::move(root.error()));
    auto limit = args.optional_unsigned("limit");
    if (!limit) return std::unexpected(std::move(limit.error()));
    return results_json(search_in_root_blocking_task(std::move(query->filters), std::move(*root),
                                                     result_limit(*limit, DEFAULT_ROOT_LIMIT)));
}

CommandResult search_folder_batch_command(const ArgReader& args) {
    auto query = args.query("query");
    if (!query) return std::unexpected(std::move(query.error()));
    auto folders = args.texts("folders");
    if (!folders) return std::unexpected(std::move(folders.error()));
    auto limit = args.optional_unsigned("limit");
    if (!limit) return std::unexpected(std::move(limit.error()));
    auto thread_limit = args.optional_unsigned("threadLimit");
    if (!thread_limit) return std::unexpected(std::move(thread_limit.error()));

    auto batch = search::search_folder_batch_blocking_task(
        std::move(query->filters), std::move(*folders), result_limit(*limit, DEFAULT_BATCH_LIMIT),
        folder_batch_threads(*thread_limit));
    if (!batch) return std::unexpected(std::move(batch.error()));
    std::string out;
    search::write_folder_batch_result(*batch, out);
    return out;
}

}  // namespace kelvo::commands
