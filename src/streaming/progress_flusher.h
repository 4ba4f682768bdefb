#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "search/result.h"
#include "streaming/channel.h"
#include "streaming/event_queue.h"
#include "streaming/stream_event.h"

namespace kelvo::streaming {

inline constexpr std::chrono::milliseconds PROGRESS_FLUSH_INTERVAL{300};
inline constexpr std::size_t PROGRESS_BATCH_LIMIT = 256;

using StreamEventQueue = EventQueue<StreamEvent>;
using SteadyTime = std::chrono::steady_clock::time_point;
using SteadyClock = std::function<SteadyTime()>;

// Sends the pending lists as "progress" messages of at most PROGRESS_BATCH_LIMIT matches each
// (the folder lists ride on the first), all with the same counts, and empties the lists. The
// first failed send ends it with the channel's error text.
std::expected<void, std::string> flush_progress(Channel& channel, std::vector<std::string>& started,
                                                std::vector<std::string>& finished,
                                                std::vector<search::SearchResult>& matches,
                                                std::uint64_t scanned_folders,
                                                std::uint64_t total_results);

// The flusher's decisions, apart from its thread and its waiting, so that they can be driven
// with any clock: pending reports go out at once when 256 folder paths or 256 matches are
// waiting, or when the interval has passed since the last flush; otherwise they wait.
class ProgressBatcher {
  public:
    ProgressBatcher(Channel& channel, std::chrono::nanoseconds interval, SteadyTime start)
        : channel_(channel), interval_(interval), last_flush_(start) {}

    std::expected<void, std::string> on_progress(ProgressEvent report, SteadyTime now);
    // Flushes what is pending with the final counts, then sends the "completed" message.
    std::expected<void, std::string> on_completed(const CompletedEvent& report);
    // Nothing arrived within the interval, or the run went away: flush what is pending.
    std::expected<void, std::string> on_quiet(SteadyTime now);

    bool has_pending() const noexcept {
        return !started_.empty() || !finished_.empty() || !matches_.empty();
    }

  private:
    std::expected<void, std::string> flush(SteadyTime now);

    Channel& channel_;
    std::chrono::nanoseconds interval_;
    SteadyTime last_flush_;
    std::vector<std::string> started_;
    std::vector<std::string> finished_;
    std::vector<search::SearchResult> matches_;
    std::uint64_t scanned_folders_ = 0;
    std::uint64_t total_results_ = 0;
};

// The body of a run's flusher thread: passes the run's reports on in batches until the
// "completed" report has been sent, a send fails, or the run's sending end is gone.
std::expected<void, std::string> progress_flusher(
    StreamEventQueue::Receiver receiver, std::chrono::nanoseconds interval,
    std::shared_ptr<Channel> channel,
    const SteadyClock& clock = [] { return std::chrono::steady_clock::now(); });

}  // namespace kelvo::streaming
