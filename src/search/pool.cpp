#include "search/pool.h"

#include <oneapi/tbb/global_control.h>

#include <exception>
#include <thread>

namespace kelvo::search {
namespace {

// Counts asked for are clamped to 1..16 by every caller; the cached pools together hold at
// most 1 + 2 + ... + 16 threads, and the default pool runs beside them.
constexpr std::size_t MAX_CACHED_POOL_THREADS = 136;

// Directory reads block, so more threads than cores pay off on a cold cache: lift oneTBB's
// cap, which defaults to the processor count, once for the life of the process.
void raise_allowed_parallelism() {
    static const auto* const control = [] {
        const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        return new oneapi::tbb::global_control(oneapi::tbb::global_control::max_allowed_parallelism,
                                               MAX_CACHED_POOL_THREADS + cores + 1);
    }();
    (void)control;
}

}  // namespace

// One slot is reserved for the calling thread, which works while it waits: n slots in all.
ThreadPool::ThreadPool(std::size_t thread_count)
    : thread_count_(thread_count), arena_(static_cast<int>(thread_count), 1) {
    arena_.initialize();
}

void ThreadPool::enqueue(JobGroup group, std::function<void()> job) {
    pending_->add(group, std::move(job));
    // One task per job handed over, so every job still waiting is taken by a task to come.
    auto run_one = [pending = pending_] {
        if (const PendingJobs::Job taken = pending->take()) taken();
    };
    if constexpr (KELVO_POOL_ON_PLAIN_THREADS) {
        std::thread(std::move(run_one)).detach();
    } else {
        arena_.enqueue(std::move(run_one));
    }
}

std::expected<PoolHandle, std::string> build_thread_pool(std::size_t thread_count) {
    try {
        raise_allowed_parallelism();
        return std::make_shared<ThreadPool>(thread_count);
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

std::expected<PoolHandle, std::string> PoolCache::get(std::size_t thread_count) {
    std::lock_guard lock(mutex_);
    if (poisoned_) return std::unexpected(std::string("Thread pool cache lock poisoned"));
    for (const Entry& entry : entries_) {
        if (entry.thread_count == thread_count) return entry.pool;
    }
    // A builder that throws leaves the cache in an unknown state for every later caller.
    poisoned_ = true;
    auto built = builder_(thread_count);
    poisoned_ = false;
    if (!built) return std::unexpected(std::move(built.error()));
    entries_.push_back(Entry{thread_count, *built});
    return *built;
}

std::vector<std::size_t> PoolCache::thread_counts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::size_t> counts;
    counts.reserve(entries_.size());
    for (const Entry& entry : entries_) counts.push_back(entry.thread_count);
    return counts;
}

namespace {

// The process-wide cache, empty, building its pools on oneTBB. Deliberately leaked: the pools
// live until the process ends and are never shut down.
PoolCache* init_pool_cache() {
    return new PoolCache(build_thread_pool);
}

}  // namespace

PoolCache& pool_cache() {
    // Made once, by the first caller; a thread that comes meanwhile waits for it.
    static PoolCache* const POOL_CACHE = init_pool_cache();
    return *POOL_CACHE;
}

std::expected<PoolHandle, std::string> get_thread_pool(std::size_t thread_count) {
    return pool_cache().get(thread_count);
}

}  // namespace kelvo::search
