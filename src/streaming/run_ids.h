#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace kelvo::streaming {

// The process-wide run numbers. A run goes on while it is current and not marked for
// cancellation; 0 names no run. Every access is relaxed: nothing else is published through
// these cells, and a stale read only delays a stop until the run's next check.
extern std::atomic<std::uint64_t> RUN_COUNTER;     // the next id for a run without one
extern std::atomic<std::uint64_t> CURRENT_RUN_ID;  // the run started last
extern std::atomic<std::uint64_t> CANCEL_RUN_ID;   // the run asked to stop

// Gives the run its id (`run_id` when present, 0 included, else the next from RUN_COUNTER),
// clears any cancel mark and makes the run current, which stops the run before it.
std::uint64_t start_run(std::optional<std::uint64_t> run_id) noexcept;

// Whether the run may go on: it is current and not marked.
bool run_is_active(std::uint64_t run_id) noexcept;

// Clears the run's own marks; a newer run's current id and cancel mark are left alone.
void finish_run(std::uint64_t run_id) noexcept;

// One run from start to finish, for code that runs a search itself (tests, benchmarks):
// started when made, finished when it goes out of scope, so no way out leaves its marks behind.
class RunScope {
  public:
    explicit RunScope(std::optional<std::uint64_t> run_id) noexcept : id_(start_run(run_id)) {}
    ~RunScope() { finish_run(id_); }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    std::uint64_t id() const noexcept { return id_; }

  private:
    std::uint64_t id_;
};

}  // namespace kelvo::streaming
