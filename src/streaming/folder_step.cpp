#include "streaming/folder_step.h"

#include "platform/stat.h"
#include "search/listed_entry.h"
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

}  // namespace

const search::MountRoots& every_folder_checked() {
    static const search::MountRoots every = search::MountRoots::every_folder();
    return every;
}

FolderScan scan_stream_folder(FolderTask task, const CompiledFilters& filters, std::uint64_t run_id,
                              ListingHold hold, const search::MountRoots& mounts) {
    FolderScan scan;
    scan.task = std::move(task);
    FolderTask& t = scan.task;
    if (!t.reader) {
        if (became_mount_root(t, mounts)) return finished_scan(std::move(scan));
        auto opened = DirReader::open(t.path);
        if (!opened) return finished_scan(std::move(scan));
        t.reader.emplace(std::move(*opened));
    }
    DirReader& reader = *t.reader;
    search::EntryPaths paths(t.path);

    for (std::size_t budget = ROUND_ENTRY_BUDGET; budget > 0; --budget) {
        if (!run_is_active(run_id)) return scan;
        auto next = reader.next();
        if (!next) {
            if (++t.failed_reads >= MAX_FAILED_READS) return finished_scan(std::move(scan));
            continue;
        }
        t.failed_reads = 0;
        if (!*next) return finished_scan(std::move(scan));
        const std::string& path = paths.of((*next)->name);
        search::ListedEntry listed =
            search::take_listed_entry(reader, **next, path, filters, mounts);
        if (listed.is_subfolder) scan.subfolders.push_back(path);
        if (listed.match) scan.entries.push_back(std::move(*listed.match));
    }
    // A failed read-ahead keeps what was read; the folder then ends after those entries.
    if (hold == ListingHold::read_into_memory) (void)reader.detach();
    return scan;
}

}  // namespace kelvo::streaming
