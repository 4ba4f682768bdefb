#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dir_reader.h"
#include "search/filters.h"
#include "search/match_records.h"
#include "search/mount_roots.h"
#include "streaming/folder_anchor.h"

namespace kelvo::streaming {

inline constexpr std::size_t ROUND_ENTRY_BUDGET = 64;
// Reads in a row that fail before a folder is given up as finished.
inline constexpr unsigned MAX_FAILED_READS = 8;

// One folder waiting in the queue or being scanned. Its path is bytes as the file system gave
// them; only the texts sent to the page are made valid UTF-8.
struct FolderTask {
    std::string path;
    std::optional<platform::DirReader> reader;  // absent until the folder's first step
    bool started_reported = false;
    bool is_root = false;       // searched even when another file system is mounted on it
    unsigned failed_reads = 0;  // consecutive failed reads of the listing
    FolderAnchor parent;        // the folder it was found in, while held for its first open
    FolderAnchor anchor;        // the folder itself, once held for its subfolders' opens
    std::uint64_t visited = 0;  // its entry in the run's visited folders, when the run keeps them
};

// When one step of a folder began and ended.
struct StepTimes {
    std::chrono::steady_clock::time_point began;
    std::chrono::steady_clock::time_point ended;
};

// One step of one folder.
struct FolderScan {
    FolderTask task;
    search::MatchRecords entries;
    std::vector<std::string> subfolders;
    FolderAnchor subfolders_parent;  // the task's anchor, when held for these subfolders' opens
    bool finished = false;
    StepTimes ran;  // stamped by whoever runs the step
};

// Mount roots for a step without a mount table: every folder is asked about.
const search::MountRoots& every_folder_checked();

// Whether an unfinished folder may keep its descriptor until its next step.
enum class ListingHold : bool { keep_open, read_into_memory };

class BatchBoard;

// Reads at most ROUND_ENTRY_BUDGET entries of the folder, checking before each one that the
// run is still active. `mounts` names the folders that may be other file systems' roots: such
// a subfolder is not searched, nor a folder that became one after it was queued. A step with
// many entries offers their judging (metadata and filters) on `board` to the run's idle
// threads. Runs on a worker thread.
FolderScan scan_stream_folder(FolderTask task, const search::CompiledFilters& filters,
                              std::uint64_t run_id, ListingHold hold = ListingHold::keep_open,
                              const search::MountRoots& mounts = every_folder_checked(),
                              BatchBoard* board = nullptr);

// The step a run performs on each folder of a round; `scan_stream_folder` unless a test wraps
// it to act in the middle of a round.
using FolderStep =
    std::function<FolderScan(FolderTask, const search::CompiledFilters&, std::uint64_t, ListingHold,
                             const search::MountRoots&, BatchBoard*)>;

}  // namespace kelvo::streaming
