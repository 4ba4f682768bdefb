#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "search/match_records.h"
#include "streaming/channel.h"
#include "streaming/event_queue.h"
#include "streaming/flush_schedule.h"
#include "streaming/stream_event.h"

namespace kelvo::streaming {

inline constexpr std::chrono::milliseconds PROGRESS_FLUSH_INTERVAL{300};

// A report as the run hands it over, with the time it did so: the flusher's decisions go by
// that time, so that a report it is not woken for is judged as if it had been.
struct TimedEvent {
    StreamEvent event;
    SteadyTime at;
};

using StreamEventQueue = EventQueue<TimedEvent>;

// Sends the pending lists as "progress" messages of at most PROGRESS_BATCH_LIMIT matches each
// (the folder lists ride on the first), all with the same counts, and empties the lists. A
// message holds at most PROGRESS_BATCH_BYTES of paths and matches unless one alone is larger:
// longer folder lists go on over further messages, the matches after them. The first failed
// send ends it with the channel's error text.
std::expected<void, std::string> flush_progress(Channel& channel, std::vector<std::string>& started,
                                                std::vector<std::string>& finished,
                                                search::MatchRecords& matches,
                                                std::uint64_t scanned_folders,
                                                std::uint64_t total_results);

// The flusher's work, apart from its thread and its waiting, so that it can be driven with any
// times: pending reports go out when their FlushSchedule says.
class ProgressBatcher {
  public:
    ProgressBatcher(Channel& channel, std::chrono::nanoseconds interval, SteadyTime start)
        : channel_(channel), schedule_(interval, start) {}

    // A report handed over at `at`.
    std::expected<void, std::string> on_progress(ProgressEvent report, SteadyTime at);
    // Flushes what is pending with the final counts, then sends the "completed" message.
    std::expected<void, std::string> on_completed(const CompletedEvent& report, SteadyTime at);
    // No report came until `now`: what is pending goes out once an interval has passed since
    // the last report.
    std::expected<void, std::string> on_quiet(SteadyTime now);
    // The run went away without "completed": what is pending goes out.
    std::expected<void, std::string> on_gone();

    // When on_quiet will next have something to send.
    std::optional<SteadyTime> quiet_deadline() const { return schedule_.quiet_deadline(); }

  private:
    bool has_pending() const noexcept {
        return !started_.empty() || !finished_.empty() || !matches_.empty();
    }
    std::expected<void, std::string> flush();

    Channel& channel_;
    FlushSchedule schedule_;
    std::vector<std::string> started_;
    std::vector<std::string> finished_;
    search::MatchRecords matches_;
    std::uint64_t scanned_folders_ = 0;
    std::uint64_t total_results_ = 0;
};

// The body of a run's flusher thread: passes the run's reports on in batches until the
// "completed" report has been sent, a send fails, or the run's sending end is gone. `start` is
// when the run began to hand reports over: the time of the first flush's interval.
std::expected<void, std::string> progress_flusher(
    StreamEventQueue::Receiver receiver, std::chrono::nanoseconds interval,
    std::shared_ptr<Channel> channel, SteadyTime start = std::chrono::steady_clock::now());

}  // namespace kelvo::streaming
