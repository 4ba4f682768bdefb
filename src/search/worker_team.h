#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "search/pool.h"

namespace kelvo::search {

// Runs a sequence of short parallel steps ("rounds") on a pool, with the pool's threads
// waiting busily between rounds for a little while instead of going to sleep, so that handing
// a round to the pool and getting it back costs microseconds rather than a wake-up of every
// thread. Helpers that see no new round within the linger time give their thread back to the
// pool, and are called in again by the next round.
//
// One team serves one caller thread; rounds never overlap.
class WorkerTeam {
  public:
    explicit WorkerTeam(ThreadPool& pool);
    WorkerTeam(const WorkerTeam&) = delete;
    WorkerTeam& operator=(const WorkerTeam&) = delete;
    ~WorkerTeam();

    // Runs body(i) for every i below `count` on the caller's thread and up to
    // thread_count - 1 helpers, and returns when every call has returned.
    void run(std::size_t count, const std::function<void(std::size_t)>& body);

    struct State;

  private:
    void call_in_helpers();
    void run_part(std::size_t count, const std::function<void(std::size_t)>& body);

    ThreadPool& pool_;
    std::shared_ptr<State> state_;
};

}  // namespace kelvo::search
