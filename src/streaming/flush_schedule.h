#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace kelvo::streaming {

using SteadyTime = std::chrono::steady_clock::time_point;

inline constexpr std::size_t PROGRESS_BATCH_LIMIT = 256;
// Pending text (folder paths and matches) from which a report is passed on at once, and about
// the most that one message carries: down a deep tree a few hundred paths are megabytes, which
// the page would have to take in one go.
inline constexpr std::size_t PROGRESS_BATCH_BYTES = 1 << 20;

// When a run's reports are passed on to the page, as a function of their sizes and the times
// they were handed over alone: at once when 256 folder paths, 256 matches or
// PROGRESS_BATCH_BYTES of their text are pending, or when the interval has passed since the
// last flush; otherwise an interval after the last report, if something is pending then. The
// flusher keeps one to decide; the run keeps a copy of it to know which of its reports the flusher
// must wake up for, and lets it sleep through the others.
class FlushSchedule {
  public:
    FlushSchedule(std::chrono::nanoseconds interval, SteadyTime start)
        : interval_(interval), last_flush_(start), last_report_(start) {}

    struct Decision {
        bool quiet_flush_first = false;  // what was pending went out before this report came
        bool flush = false;              // the report goes out at once, with all pending
    };

    // A report of `folder_paths` paths and `matches` matches, `bytes` of text in all.
    Decision on_report(std::size_t folder_paths, std::size_t matches, std::size_t bytes,
                       SteadyTime at) {
        Decision d;
        if (const auto due = quiet_flush_due(at)) {
            d.quiet_flush_first = true;
            flushed(*due);
        }
        paths_ += folder_paths;
        matches_ += matches;
        bytes_ += bytes;
        last_report_ = at;
        if (paths_ >= PROGRESS_BATCH_LIMIT || matches_ >= PROGRESS_BATCH_LIMIT ||
            bytes_ >= PROGRESS_BATCH_BYTES || at - last_flush_ >= interval_) {
            d.flush = true;
            flushed(at);
        }
        return d;
    }

    // When what is pending goes out for want of further reports; nothing when nothing is.
    std::optional<SteadyTime> quiet_deadline() const {
        if (!has_pending()) return std::nullopt;
        return last_report_ + interval_;
    }

    // The time of the quiet flush that is due by `now`, if one is; the schedule counts it done.
    std::optional<SteadyTime> take_quiet_flush(SteadyTime now) {
        const auto due = quiet_flush_due(now);
        if (due) flushed(*due);
        return due;
    }

    bool has_pending() const noexcept { return paths_ > 0 || matches_ > 0; }
    void flushed(SteadyTime at) noexcept {
        paths_ = 0;
        matches_ = 0;
        bytes_ = 0;
        last_flush_ = at;
    }

  private:
    std::optional<SteadyTime> quiet_flush_due(SteadyTime now) const {
        const auto deadline = quiet_deadline();
        if (deadline && now >= *deadline) return deadline;
        return std::nullopt;
    }

    std::chrono::nanoseconds interval_;
    SteadyTime last_flush_;
    SteadyTime last_report_;
    std::size_t paths_ = 0;
    std::size_t matches_ = 0;
    std::size_t bytes_ = 0;
};

}  // namespace kelvo::streaming
