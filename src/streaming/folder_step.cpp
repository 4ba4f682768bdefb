#include "streaming/folder_step.h"

#include <memory>
#include <optional>
#include <utility>

#include "platform/stat.h"
#include "search/listed_entry.h"
#include "streaming/entry_batch.h"
#include "streaming/run_ids.h"

namespace kelvo::streaming {
namespace {

using platform::DirReader;
using search::CompiledFilters;

FolderScan finished_scan(FolderScan scan) {
    scan.task.reader.reset();
    scan.finished = true;
    return scan;
}

// A folder queued before a file system was mounted on it. Without a mount table the folder
// was asked about when it was listed, and is not asked again.
bool became_mount_root(const FolderTask& task, const search::MountRoots& mounts) {
    if (task.is_root || mounts.checks_every_folder() || !mounts.may_be_mount_root(task.path)) {
        return false;
    }
    const auto metadata = platform::path_metadata(task.path, platform::FollowLinks::no);
    return !metadata || metadata->is_name_surrogate();
}

// What reading one entry of a step gave. Reads that fail too often in a row end the listing;
// a failed read counts as one entry of the step.
enum class Read { entry, failed, end };

// Reads the next entry into `entry`.
Read read_entry(FolderTask& t, std::optional<platform::DirEntry>& entry, DirReader::AtEnd at_end) {
    auto next = t.reader->next(at_end);
    if (!next) return ++t.failed_reads >= MAX_FAILED_READS ? Read::end : Read::failed;
    t.failed_reads = 0;
    if (!*next) return Read::end;
    entry = **next;
    return Read::entry;
}

// Appends to the step's subfolders, making room for a typical folder's worth at the first, and
// then holding the folder for their opens when its path is long: once for all its steps, which
// may no longer have its listing open.
void add_subfolder(FolderScan& scan, std::string path) {
    constexpr std::size_t FIRST_ROOM = 16;
    if (scan.subfolders.empty()) {
        scan.subfolders.reserve(FIRST_ROOM);
        if (!scan.task.anchor) scan.task.anchor = anchor_folder(*scan.task.reader);
        scan.subfolders_parent = scan.task.anchor;
    }
    scan.subfolders.push_back(std::move(path));
}

// Reads and judges the step's entries one by one; true when the listing ended.
bool step_entry_by_entry(FolderScan& scan, const CompiledFilters& filters, std::uint64_t run_id,
                         const search::MountRoots& mounts) {
    FolderTask& t = scan.task;
    search::EntryPaths paths(t.path);
    std::optional<platform::DirEntry> entry;
    for (std::size_t budget = ROUND_ENTRY_BUDGET; budget > 0; --budget) {
        if (!run_is_active(run_id)) return false;
        const Read read = read_entry(t, entry, DirReader::AtEnd::close);
        if (read == Read::end) return true;
        if (read == Read::failed) continue;
        const std::string_view tested = paths.for_tests(*entry, filters);
        search::ListedEntry listed =
            search::take_listed_entry(*t.reader, *entry, tested, filters, mounts);
        if (listed.is_subfolder) add_subfolder(scan, std::string(tested));
        if (listed.match) scan.entries.add(paths.of(entry->name), *listed.match);
    }
    return false;
}

// Reads the step's entries first and judges them after, the entries that need metadata
// together with any idle thread of the run; true when the listing ended. The listing stays
// open meanwhile for their metadata calls.
bool step_in_batch(FolderScan& scan, const CompiledFilters& filters, std::uint64_t run_id,
                   const search::MountRoots& mounts, BatchBoard& board) {
    FolderTask& t = scan.task;
    const auto batch = std::make_shared<EntryBatch>(*t.reader, t.path, filters, mounts, run_id,
                                                    ROUND_ENTRY_BUDGET);
    bool at_end = false;
    std::optional<platform::DirEntry> entry;
    for (std::size_t budget = ROUND_ENTRY_BUDGET; budget > 0 && !at_end; --budget) {
        if (!run_is_active(run_id)) return false;
        const Read read = read_entry(t, entry, DirReader::AtEnd::keep_open);
        if (read == Read::entry) batch->add(*entry);
        at_end = read == Read::end;
    }
    batch->settle_without_metadata();
    const bool shared = batch->unsettled() >= BatchBoard::SHARED_FROM && board.post(batch);
    batch->judge_untaken();
    if (shared) board.withdraw(*batch);
    batch->wait_until_judged();
    if (!run_is_active(run_id)) return false;

    search::EntryPaths paths(t.path);
    for (std::size_t i = 0; i < batch->size(); ++i) {
        const search::ListedEntry& listed = batch->outcome(i);
        if (!listed.is_subfolder && !listed.match) continue;
        const std::string& path = paths.of(batch->entry(i).name);
        if (listed.is_subfolder) add_subfolder(scan, path);
        if (listed.match) scan.entries.add(path, *listed.match);
    }
    return at_end;
}

}  // namespace

const search::MountRoots& every_folder_checked() {
    static const search::MountRoots every = search::MountRoots::every_folder();
    return every;
}

FolderScan scan_stream_folder(FolderTask task, const CompiledFilters& filters, std::uint64_t run_id,
                              ListingHold hold, const search::MountRoots& mounts,
                              BatchBoard* board) {
    FolderScan scan;
    scan.task = std::move(task);
    FolderTask& t = scan.task;
    // A folder that takes more than one step is a large one, and may be the last left: its
    // further steps share their entries with the run's idle threads.
    const bool continued = t.reader.has_value();
    if (!t.reader) {
        if (became_mount_root(t, mounts)) return finished_scan(std::move(scan));
        auto opened = open_folder(std::exchange(t.parent, nullptr), t.path);
        if (!opened) return finished_scan(std::move(scan));
        t.reader.emplace(std::move(*opened));
    }
    const bool at_end = continued && board ? step_in_batch(scan, filters, run_id, mounts, *board)
                                           : step_entry_by_entry(scan, filters, run_id, mounts);
    if (at_end) return finished_scan(std::move(scan));
    // A failed read-ahead keeps what was read; the folder then ends after those entries.
    if (hold == ListingHold::read_into_memory && run_is_active(run_id)) (void)t.reader->detach();
    return scan;
}

}  // namespace kelvo::streaming
