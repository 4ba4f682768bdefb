/*
 * Tests the search thread pool and the cache that hands pools out. get_thread_pool builds a pool
 * with an exact thread count, for_each_index and map spread work over it, and jobs enqueued under
 * a group can be withdrawn before they start. PoolCache keeps one pool per requested count, built
 * through a function it is given. peak_concurrency measures real parallelism by making tasks wait
 * for one another.
 */
#include "search/pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "support/busy_workers.h"

namespace kelvo::search {
namespace {

// The most tasks that ran at the same time on the pool, each waiting (up to a deadline) for
// all of the pool's threads to join it, so the count shows how many threads really run.
std::size_t peak_concurrency(ThreadPool& pool, std::size_t tasks) {
    // running counts the tasks active right now; peak keeps the largest value running has reached.
    std::atomic<std::size_t> running{0}, peak{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    pool.for_each_index(tasks, [&](std::size_t) {
        const std::size_t now = ++running;
        std::size_t seen = peak.load();
        // Raises peak to now unless another task already raised it higher. On failure,
        // compare_exchange_weak reloads seen, so the loop ends once peak is at least now.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        // Each task holds its thread until peak reaches the thread count, so the first tasks
        // overlap. A pool with fewer real threads leaves them waiting until the deadline, and peak
        // stays below the count.
        while (peak.load() < pool.thread_count() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        --running;
    });
    return peak.load();
}

TEST(ThreadPool, RunsExactlyItsThreadCountEvenAboveTheCores) {
    // hardware_concurrency may report 0, hence the floor of 1. The case of cores + 4 shows the
    // pool is not capped at the core count.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    for (std::size_t n : {std::size_t{1}, std::size_t{3}, cores + 4}) {
        auto pool = get_thread_pool(n);
        ASSERT_TRUE(pool);
        EXPECT_EQ((*pool)->thread_count(), n);
        EXPECT_EQ(peak_concurrency(**pool, 2 * n), n) << n;
    }
}

TEST(ThreadPool, MapKeepsItemOrder) {
    auto pool = get_thread_pool(4);
    ASSERT_TRUE(pool);
    std::vector<int> items(1000);
    for (int i = 0; i < 1000; ++i) items[i] = i;
    // Results line up with their items whatever thread computed them.
    const auto squares = (*pool)->map(items, [](int& x) { return x * x; });
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(squares[i], i * i);
}

// Jobs that wait for a busy worker: those of a withdrawn group are dropped at once with what
// they hold, and the others still run, oldest first.
TEST(ThreadPool, WithdrawnJobsAreDroppedWithWhatTheyHold) {
    if constexpr (KELVO_POOL_ON_PLAIN_THREADS) {
        GTEST_SKIP() << "on plain threads every job starts at once, and none waits";
    }
    auto pool = get_thread_pool(2);
    ASSERT_TRUE(pool);
    ThreadPool& p = **pool;
    struct Ran {
        std::mutex mutex;
        std::vector<int> order;
        std::atomic<std::size_t> count{0};
    };
    auto ran = std::make_shared<Ran>();
    // record(n) builds a job that logs n under the mutex, then bumps count and wakes the waiter
    // below.
    const auto record = [ran](int n) {
        return [ran, n] {
            {
                std::lock_guard lock(ran->mutex);
                ran->order.push_back(n);
            }
            ran->count.fetch_add(1);
            ran->count.notify_all();
        };
    };
    // The weak_ptr shows whether the withdrawn job's captured copy of held has been destroyed.
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> held_seen = held;

    // BusyWorkers keeps both workers occupied, so the three jobs below must wait in the queue. The
    // optional lets reset release the workers later.
    std::optional<test::BusyWorkers> busy(std::in_place, p);
    const auto kept = p.new_job_group();
    const auto withdrawn = p.new_job_group();
    p.enqueue(kept, record(1));
    p.enqueue(withdrawn, [held = std::move(held), ran = record(-1)] { ran(); });
    p.enqueue(kept, record(2));
    // Withdrawing destroys the group's job at once, so held expires before any worker is free, and
    // only the two kept jobs are left waiting.
    p.withdraw_jobs(withdrawn);
    EXPECT_TRUE(held_seen.expired());
    EXPECT_EQ(p.waiting_jobs(), 2u);

    busy.reset();
    // Waits on the atomic until both kept jobs have run, looping again after any wake-up that
    // comes before the count reaches 2.
    for (std::size_t n; (n = ran->count.load()) < 2;) ran->count.wait(n);
    std::lock_guard lock(ran->mutex);
    EXPECT_EQ(ran->order, (std::vector<int>{1, 2}));
}

// A builder that makes the pool directly, so the cache tests do not go through get_thread_pool.
std::expected<PoolHandle, std::string> small_pool(std::size_t n) {
    return std::make_shared<ThreadPool>(n);
}

// Asking again for 4 returns the same pool. thread_counts lists each count once, in the order it
// was first requested.
TEST(PoolCache, OneEntryPerExactCountInFirstRequestOrder) {
    PoolCache cache(small_pool);
    auto four = cache.get(4);
    auto six = cache.get(6);
    auto four_again = cache.get(4);
    auto five = cache.get(5);
    ASSERT_TRUE(four && six && four_again && five);
    EXPECT_EQ(four->get(), four_again->get());
    EXPECT_NE(four->get(), six->get());
    EXPECT_EQ((*five)->thread_count(), 5u);
    EXPECT_EQ(cache.thread_counts(), (std::vector<std::size_t>{4, 6, 5}));
}

// The first build fails and its message is passed through unchanged. Nothing is cached, so the
// next request for 3 builds again and succeeds.
TEST(PoolCache, FailedBuildAddsNothingAndIsTriedAgain) {
    int builds = 0;
    PoolCache cache([&](std::size_t n) -> std::expected<PoolHandle, std::string> {
        if (++builds == 1)
            return std::unexpected(std::string("Resource temporarily unavailable (os error 11)"));
        return std::make_shared<ThreadPool>(n);
    });
    auto failed = cache.get(3);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Resource temporarily unavailable (os error 11)");
    EXPECT_TRUE(cache.thread_counts().empty());
    EXPECT_TRUE(cache.get(3));
    EXPECT_EQ(cache.thread_counts(), (std::vector<std::size_t>{3}));
}

// The tasks on the busy pool spin until built is set, which happens only after get_thread_pool(7)
// returns. If building a pool waited for running searches, this test would hang.
TEST(PoolCache, BuildingAPoolLeavesRunningSearchesAlone) {
    auto busy = get_thread_pool(2);
    ASSERT_TRUE(busy);
    std::atomic<bool> built{false};
    std::atomic<std::size_t> done{0};
    std::thread search([&] {
        (*busy)->for_each_index(64, [&](std::size_t) {
            while (!built.load()) std::this_thread::yield();
            ++done;
        });
    });
    auto fresh = get_thread_pool(7);
    built = true;
    search.join();
    EXPECT_TRUE(fresh);
    EXPECT_EQ(done.load(), 64u);
}

}  // namespace
}  // namespace kelvo::search
