/*
 * Answers one batch of a level-by-level folder search. The filters are compiled once, and the
 * input folders are narrowed to existing folders that may be searched. Each of those folders is
 * scanned one level deep on a thread pool, and the scans are merged into one result. The
 * subfolders the scans find come back as next_folders, which a caller can hand in as a later
 * batch. The scans share only the read-only compiled filters.
 */
#include "search/folder_batch.h"

#include <algorithm>
#include <iterator>

#include "json/json_writer.h"
#include "platform/dir_reader.h"
#include "platform/stat.h"
#include "platform/text.h"
#include "search/listed_entry.h"

namespace kelvo::search {
namespace {

// Entries go through append_within_limit one scan after another, so they stay in folder order.
// scanned_folders counts the selected folders, and a repeated input folder counts each time it
// appears.
FolderBatchResult merge_scans(std::vector<BatchFolderScan>& scans, std::size_t limit) {
    FolderBatchResult result;
    result.scanned_folders = scans.size();
    std::vector<std::string>& next = result.next_folders;
    for (BatchFolderScan& scan : scans) {
        append_within_limit(result.entries, scan.entries, limit);
        next.insert(next.end(), std::make_move_iterator(scan.subfolders.begin()),
                    std::make_move_iterator(scan.subfolders.end()));
    }
    // Strings compare their characters as unsigned bytes: the byte order of the UTF-8 texts.
    std::ranges::sort(next);
    // unique drops only adjacent repeats, so the sort must come first. For example, the input "/a"
    // given twice yields "/a/b" twice, and only one "/a/b" is kept.
    next.erase(std::ranges::unique(next).begin(), next.end());
    return result;
}

}  // namespace

// Appends to `out` without clearing it, writing the keys in the struct's field order.
void write_folder_batch_result(const FolderBatchResult& result, std::string& out) {
    out.append("{\"entries\":");
    write_search_results(result.entries, out);
    out.append(",\"next_folders\":");
    json::append_json_string_array(out, result.next_folders);
    out.append(",\"scanned_folders\":");
    json::append_json_uint(out, result.scanned_folders);
    out.push_back('}');
}

std::vector<SearchRoot> batch_candidate_folders(std::span<const std::string> folders,
                                                const CompiledFilters& filters) {
    std::vector<SearchRoot> selected;
    for (const std::string& folder : folders) {
        // Links are followed here, so a link to a folder is kept. A missing path or a plain file
        // is skipped without an error.
        auto metadata = platform::path_metadata(folder, platform::FollowLinks::yes);
        if (!metadata || !metadata->has(platform::FILE_ATTRIBUTE_DIRECTORY)) continue;
        // may_descend drops a folder that an exclusion or the path prefix rules out before any
        // thread reads it.
        if (!may_descend(folder, filters)) continue;
        selected.push_back(SearchRoot{folder});
    }
    return selected;
}

// A folder that cannot be opened gives an empty scan, not an error. `path` lives in the EntryPaths
// buffer and changes with the next name, so it is copied for subfolders and used for the result
// within the same step.
BatchFolderScan scan_folder(const SearchRoot& folder, const CompiledFilters& filters) {
    BatchFolderScan scan;
    auto reader = platform::DirReader::open(folder.path);
    if (!reader) return scan;
    EntryPaths paths(folder.path);
    const MountRoots mounts = MountRoots::every_folder();
    for (;;) {
        auto next = reader->next();
        // A listing that fails to read is given up with what it gave so far.
        if (!next || !*next) break;
        const std::string& path = paths.of((*next)->name);
        ListedEntry listed = take_listed_entry(*reader, **next, path, filters, mounts);
        if (listed.is_subfolder) scan.subfolders.push_back(platform::to_lossy_utf8(path));
        if (listed.match) scan.entries.push_back(make_search_result(path, *listed.match));
    }
    return scan;
}

std::expected<FolderBatchResult, std::string> search_folder_batch_blocking_task(
    std::vector<Filter> filters, std::vector<std::string> folders, std::size_t limit,
    std::size_t thread_count) {
    return search_folder_batch_blocking_task(std::move(filters), std::move(folders), limit,
                                             thread_count, pool_cache());
}

std::expected<FolderBatchResult, std::string> search_folder_batch_blocking_task(
    std::vector<Filter> filters, std::vector<std::string> folders, std::size_t limit,
    std::size_t thread_count, PoolCache& pools) {
    const CompiledFilters compiled = compile_filters(filters);
    std::vector<SearchRoot> selected = batch_candidate_folders(folders, compiled);
    // An empty selection returns before any pool is asked for. A batch whose folders have all
    // vanished therefore succeeds even when the pool would fail.
    if (selected.empty()) return FolderBatchResult{};
    auto pool = pools.get(thread_count);
    if (!pool) return std::unexpected(std::move(pool.error()));
    std::vector<BatchFolderScan> scans = (*pool)->map(
        selected, [&](const SearchRoot& folder) { return scan_folder(folder, compiled); });
    return merge_scans(scans, limit);
}

}  // namespace kelvo::search
