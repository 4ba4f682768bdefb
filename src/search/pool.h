#pragma once

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "search/pending_jobs.h"

namespace kelvo::search {

// ThreadSanitizer does not see oneTBB's own synchronisation (the library is not instrumented)
// and would report every hand-off to the pool as a race. Sanitized builds therefore run the
// same work on plain threads, whose start and join it understands.
#if defined(__SANITIZE_THREAD__)
#define KELVO_POOL_ON_PLAIN_THREADS 1
#else
#define KELVO_POOL_ON_PLAIN_THREADS 0
#endif

// Runs body(i) for every i below `count` on up to `threads` threads, the caller's included.
template <typename Body>
void run_on_plain_threads(std::size_t count, std::size_t threads, Body& body) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) body(i);
    };
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < std::min(threads, count); ++k) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
}

// A work-stealing pool that runs exactly `thread_count` threads on a caller's work: the
// caller's own thread takes one of them while it waits, the others are workers.
class ThreadPool {
  public:
    explicit ThreadPool(std::size_t thread_count);
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    std::size_t thread_count() const noexcept { return thread_count_; }

    // Runs body(i) for every i below `count` in parallel and returns when all have run.
    template <typename Body>
    void for_each_index(std::size_t count, Body&& body) {
        if (count == 0) return;
        if constexpr (KELVO_POOL_ON_PLAIN_THREADS) {
            run_on_plain_threads(count, thread_count_, body);
            return;
        }
        arena_.execute([&] {
            oneapi::tbb::parallel_for(
                oneapi::tbb::blocked_range<std::size_t>(0, count, 1),
                [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                    for (std::size_t i = range.begin(); i != range.end(); ++i) body(i);
                },
                oneapi::tbb::simple_partitioner());
        });
    }

    using JobGroup = PendingJobs::Group;

    // A group for the jobs that one owner hands over, to withdraw them together.
    JobGroup new_job_group() noexcept { return pending_->new_group(); }

    // Hands `job` to one of the pool's worker threads and returns at once. Until a worker takes
    // it, the job waits in the pool itself rather than in the task runtime, where it could not
    // be withdrawn.
    void enqueue(JobGroup group, std::function<void()> job);

    // Drops the group's jobs that no worker has taken yet; those already taken run on.
    void withdraw_jobs(JobGroup group) { pending_->withdraw(group); }

    // How many jobs handed over wait for a worker.
    std::size_t waiting_jobs() const { return pending_->size(); }

    // The results of f(item) for every item, in the items' order whatever order they ran in.
    template <typename Item, typename F>
    auto map(std::vector<Item>& items, F&& f) {
        using Result = std::invoke_result_t<F&, Item&>;
        std::vector<Result> out(items.size());
        for_each_index(items.size(), [&](std::size_t i) { out[i] = f(items[i]); });
        return out;
    }

  private:
    std::size_t thread_count_;
    // Shared with the runtime's tasks, each of which takes one job: a task may outlive the pool.
    std::shared_ptr<PendingJobs> pending_ = std::make_shared<PendingJobs>();
    oneapi::tbb::task_arena arena_;
};

using PoolHandle = std::shared_ptr<ThreadPool>;
using PoolBuilder = std::function<std::expected<PoolHandle, std::string>(std::size_t)>;

// Every pool ever built, one per exact thread count, kept for the life of the process: building
// a pool is paid once per count, and later searches with that count share it.
class PoolCache {
  public:
    explicit PoolCache(PoolBuilder builder) : builder_(std::move(builder)) {}

    // The pool of exactly `thread_count` threads, built on first request. The lock is held
    // while a pool is built, so no count is ever built twice.
    std::expected<PoolHandle, std::string> get(std::size_t thread_count);

    // The thread counts held, in the order they were first asked for.
    std::vector<std::size_t> thread_counts() const;

  private:
    struct Entry {
        std::size_t thread_count;
        PoolHandle pool;
    };

    PoolBuilder builder_;
    mutable std::mutex mutex_;
    bool poisoned_ = false;  // a build failed by unwinding while the lock was held
    std::vector<Entry> entries_;
};

// Runs body(i) for every i below `count` on the process-wide default pool.
template <typename Body>
void for_each_index_on_default_pool(std::size_t count, Body&& body) {
    if constexpr (KELVO_POOL_ON_PLAIN_THREADS) {
        run_on_plain_threads(count, std::max(1u, std::thread::hardware_concurrency()), body);
    } else {
        oneapi::tbb::parallel_for(std::size_t{0}, count, [&](std::size_t i) { body(i); });
    }
}

// Builds a pool on oneTBB, raising the process's allowed parallelism first so that a pool
// larger than the machine still runs all of its threads.
std::expected<PoolHandle, std::string> build_thread_pool(std::size_t thread_count);

// The process-wide cache; created on first use and never destroyed.
PoolCache& pool_cache();

std::expected<PoolHandle, std::string> get_thread_pool(std::size_t thread_count);

}  // namespace kelvo::search
