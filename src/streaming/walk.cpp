#include "streaming/walk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/cpu.h"
#include "platform/memory.h"
#include "platform/open_files.h"
#include "platform/path.h"
#include "platform/stat.h"
#include "platform/text.h"
#include "search/pool.h"
#include "streaming/mount_watch.h"
#include "streaming/progress_flusher.h"
#include "streaming/run_ids.h"
#include "streaming/slow_round.h"
#include "streaming/step_queue.h"
#include "streaming/visited_folders.h"

namespace kelvo::streaming {
namespace {

using search::CompiledFilters;
using search::MatchRecords;
using Clock = std::chrono::steady_clock;

// Trimmed root texts that pass the checks, each once, in the given order.
std::vector<std::string> usable_roots(const std::vector<std::string>& roots,
                                      const CompiledFilters& filters) {
    std::vector<std::string> usable;
    for (const std::string& root : roots) {
        const std::string_view trimmed = platform::trim_white_space(root);
        auto metadata = platform::path_metadata(trimmed, platform::FollowLinks::yes);
        if (!metadata || !metadata->has(platform::FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (!search::may_descend(trimmed, filters)) continue;
        if (std::ranges::find(usable, trimmed) != usable.end()) continue;
        usable.emplace_back(trimmed);
    }
    return usable;
}

// Paths found below two roots can only be equal texts when one root's text begins with the
// other's; otherwise every folder's path is new by construction and needs no set.
bool roots_may_overlap(const std::vector<std::string>& roots) {
    for (std::size_t i = 0; i < roots.size(); ++i) {
        for (std::size_t j = 0; j < roots.size(); ++j) {
            if (i != j && roots[j].starts_with(roots[i])) return true;
        }
    }
    return false;
}

// The folder texts queued in this run.
class VisitedSet {
  public:
    explicit VisitedSet(const std::vector<std::string>& roots)
        : enabled_(roots_may_overlap(roots)) {}

    // The root's entry; the roots are distinct texts.
    VisitedFolders::Id add_root(std::string_view text) {
        return enabled_ ? folders_.add_root(text).value_or(0) : 0;
    }
    // The subfolder's entry, or nullopt when its text was queued before.
    std::optional<VisitedFolders::Id> add_subfolder(VisitedFolders::Id parent,
                                                    std::string_view path) {
        if (!enabled_) return 0;
        // Its text joins its name to its parent's.
        return folders_.add_subfolder(parent, platform::last_name(path));
    }

  private:
    bool enabled_;
    VisitedFolders folders_;
};

std::size_t open_listing_cap() {
    return platform::open_file_share(MAX_OPEN_LISTINGS);
}

FolderTask root_task(std::string path, VisitedFolders::Id visited) {
    FolderTask task;
    task.path = std::move(path);
    task.is_root = true;
    task.visited = visited;
    return task;
}

FolderTask subfolder_task(std::string path, VisitedFolders::Id visited, FolderAnchor parent) {
    FolderTask task;
    task.path = std::move(path);
    task.visited = visited;
    task.parent = std::move(parent);
    return task;
}

using RunResult = std::expected<MatchRecords, std::string>;

constexpr std::string_view CLOSED_CHANNEL = "sending on a closed channel";
// How often a run that waits for the page looks whether it was stopped.
constexpr std::chrono::milliseconds ROOM_CHECK_INTERVAL{100};

class StreamingRun {
  public:
    struct Settings {
        std::uint64_t run_id;
        std::uint64_t limit;
        std::size_t folders_per_round;
        RunMode mode;
    };

    StreamingRun(Settings settings, const CompiledFilters& filters, search::ThreadPool& pool,
                 const FolderStep& step, const std::vector<std::string>& roots)
        : s_(settings),
          visited_(roots),
          mounts_(roots),
          queue_(pool, step, filters, mounts_, settings.run_id, open_listing_cap()) {
        for (const std::string& root : roots) {
            queue_.push_back(root_task(root, visited_.add_root(root)));
        }
    }

    // Runs the rounds, handing each round's report to `sender`, whose flusher started at
    // `start` and passes the reports on to `channel`. False when the flusher is gone.
    bool run_rounds(StreamEventQueue::Sender& sender, Channel& channel, SteadyTime start) {
        last_message_ = start;
        flushes_.emplace(PROGRESS_FLUSH_INTERVAL, start);
        while (!queue_.empty() && total_results_ < s_.limit) {
            if (!run_is_active(s_.run_id) || !wait_for_page(channel)) {
                stopped_ = true;
                return true;
            }
            if (!run_round(sender)) return false;
            if (stopped_) return true;
        }
        return true;
    }

    CompletedEvent completed() const {
        const bool truncated = !stopped_ && !queue_.empty() && total_results_ >= s_.limit;
        return CompletedEvent{scanned_folders_, total_results_, truncated};
    }

    MatchRecords take_collected() { return std::move(collected_); }

  private:
    // A page that takes the messages slower than the run makes them (down a chain of nested
    // folders every message names long paths) would have them pile up in memory: the run waits
    // for it, looking meanwhile whether it was stopped. False when it was.
    bool wait_for_page(Channel& channel) const {
        while (!channel.wait_for_room(ROOM_CHECK_INTERVAL)) {
            if (!run_is_active(s_.run_id)) return false;
        }
        return true;
    }

    bool run_round(StreamEventQueue::Sender& sender) {
        std::vector<FolderScan> scans =
            queue_.take_front(std::min(s_.folders_per_round, queue_.size()));
        if (!run_is_active(s_.run_id)) {
            stopped_ = true;  // the whole round is dropped, its open listings with it
            return true;
        }
        // Before this round's subfolders are handed out: a file system mounted meanwhile is
        // then known to every step that opens or lists them.
        mounts_.refresh();
        ProgressEvent report;
        report.started_folders.reserve(scans.size());
        report.finished_folders.reserve(scans.size());
        for (FolderScan& scan : scans) {
            if (scan.task.started_reported) continue;
            report.started_folders.push_back(scan.task.path);
            scan.task.started_reported = true;
        }
        const auto slow = slow_round_scan_time(scans);
        for (FolderScan& scan : scans) merge(scan, report);
        if (slow) report_slow_round(*slow, report.started_folders);
        return hand_over(sender, std::move(report));
    }

    void merge(FolderScan& scan, ProgressEvent& report) {
        for (std::string& subfolder : scan.subfolders) {
            const auto visited = visited_.add_subfolder(scan.task.visited, subfolder);
            if (!visited) continue;
            queue_.push_back(
                subfolder_task(std::move(subfolder), *visited, scan.subfolders_parent));
        }
        take_entries(scan.entries, report);
        if (scan.finished) {
            ++scanned_folders_;
            report.finished_folders.push_back(std::move(scan.task.path));
        } else {
            queue_.push_back(std::move(scan.task));
        }
    }

    void take_entries(MatchRecords& entries, ProgressEvent& report) {
        if (total_results_ >= s_.limit || entries.empty()) return;
        const std::uint64_t room = s_.limit - total_results_;
        if (entries.size() > room) entries.keep_first(room);
        total_results_ += entries.size();
        MatchRecords& into = s_.mode == RunMode::collect_results ? collected_ : report.entries;
        into.append(std::move(entries));
    }

    void report_slow_round(std::chrono::nanoseconds scan_time,
                           const std::vector<std::string>& started) {
        write_slow_round_line(SlowRound{
            .run_id = s_.run_id,
            .scan_time = scan_time,
            .started = started,
            .queue_after = queue_.size(),
            .scanned_folders = scanned_folders_,
            .total_results = total_results_,
        });
    }

    bool hand_over(StreamEventQueue::Sender& sender, ProgressEvent report) {
        const auto now = Clock::now();
        if (report.empty() && now - last_message_ < HEARTBEAT_INTERVAL) return true;
        report.scanned_folders = scanned_folders_;
        report.total_results = total_results_;
        last_message_ = now;
        // The flusher is woken only for reports that it passes on at once; it finds the others
        // when it next looks, and judges them by the time they were handed over.
        const std::size_t paths = report.started_folders.size() + report.finished_folders.size();
        const bool flush_now =
            flushes_->on_report(paths, report.entries.size(), report.text_bytes(), now).flush;
        return sender.send(TimedEvent{std::move(report), now}, flush_now ? Wake::now : Wake::later);
    }

    Settings s_;
    VisitedSet visited_;
    MountWatch mounts_;
    StepQueue queue_;
    std::uint64_t scanned_folders_ = 0;
    std::uint64_t total_results_ = 0;
    MatchRecords collected_;
    Clock::time_point last_message_;
    std::optional<FlushSchedule> flushes_;  // the flusher's, as the run foresees it
    bool stopped_ = false;
};

// Starts the run's flusher thread. A thread that cannot be started ends the process.
std::thread start_flusher(const FlusherBody& body, StreamEventQueue::Receiver receiver,
                          std::shared_ptr<Channel> channel, SteadyTime start,
                          std::expected<void, std::string>& outcome) {
    try {
        return std::thread([&body, receiver = std::move(receiver), channel = std::move(channel),
                            start, &outcome]() mutable {
            // Its messages may wait a few milliseconds; the steps that find them should not.
            platform::yield_on_wakeup();
            outcome = body(std::move(receiver), PROGRESS_FLUSH_INTERVAL, channel, start);
        });
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "failed to start the progress flusher thread: %s\n", e.what());
        std::abort();
    }
}

RunResult run_search(StreamingSearchJob job, RunMode mode, const RunParts& parts) {
    const CompiledFilters compiled = search::compile_filters(job.filters);
    auto pool = search::get_thread_pool(job.threads);
    if (!pool) return std::unexpected(std::move(pool.error()));
    const std::vector<std::string> usable = usable_roots(job.roots, compiled);
    Channel& channel = *job.channel;
    if (usable.empty()) {
        if (auto sent = send_stream_event(channel, CompletedEvent{}); !sent) {
            return std::unexpected(std::move(sent.error()));
        }
        return MatchRecords{};
    }

    StreamingRun run({job.run_id, job.limit, std::max<std::size_t>(job.folders_per_round, 1), mode},
                     compiled, **pool, parts.step, usable);
    auto [sender, receiver] = StreamEventQueue::make();
    std::expected<void, std::string> flusher_outcome;
    const SteadyTime start = Clock::now();
    std::thread flusher =
        start_flusher(parts.flusher, std::move(receiver), job.channel, start, flusher_outcome);

    const bool handed = run.run_rounds(sender, channel, start) &&
                        sender.send(TimedEvent{run.completed(), Clock::now()});
    // A hand-over fails only once the flusher has returned, on a failed send: joining it then
    // waits for nothing, and its own text gives way to the run's.
    flusher.join();
    if (!handed) return std::unexpected(std::string(CLOSED_CHANNEL));
    if (!flusher_outcome) return std::unexpected(std::move(flusher_outcome.error()));
    return run.take_collected();
}

}  // namespace

RunResult run_streaming_search(StreamingSearchJob job, RunMode mode, const RunParts& parts) {
    RunResult result = run_search(std::move(job), mode, parts);
    // Everything of the run but its answer is freed by now.
    platform::release_free_memory();
    return result;
}

}  // namespace kelvo::streaming
