#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "search/pool.h"

namespace kelvo::test {

// Holds every worker thread of a pool busy while it lives, so that jobs handed to the pool
// meanwhile wait in it (on plain threads, where each job starts a thread of its own, they run).
class BusyWorkers {
  public:
    // Returns once every worker has taken one of its jobs.
    explicit BusyWorkers(search::ThreadPool& pool) : state_(std::make_shared<State>()) {
        const std::size_t workers = pool.thread_count() - 1;
        const auto group = pool.new_job_group();
        for (std::size_t i = 0; i < workers; ++i) {
            // Each job holds the state, which it still touches after the test may have moved on.
            pool.enqueue(group, [state = state_] {
                state->arrived.fetch_add(1);
                state->arrived.notify_all();
                state->released.wait(false);
            });
        }
        for (std::size_t n; (n = state_->arrived.load()) < workers;) state_->arrived.wait(n);
    }
    BusyWorkers(const BusyWorkers&) = delete;
    BusyWorkers& operator=(const BusyWorkers&) = delete;

    ~BusyWorkers() {
        state_->released = true;
        state_->released.notify_all();
    }

  private:
    struct State {
        std::atomic<std::size_t> arrived{0};
        std::atomic<bool> released{false};
    };
    std::shared_ptr<State> state_;
};

}  // namespace kelvo::test
