#include "search/pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kelvo::search {
namespace {

// The most tasks that ran at the same time on the pool, each waiting (up to a deadline) for
// all of the pool's threads to join it, so the count shows how many threads really run.
std::size_t peak_concurrency(ThreadPool& pool, std::size_t tasks) {
    std::atomic<std::size_t> running{0}, peak{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    pool.for_each_index(tasks, [&](std::size_t) {
        const std::size_t now = ++running;
        std::size_t seen = peak.load();
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        while (peak.load() < pool.thread_count() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        --running;
    });
    return peak.load();
}

TEST(ThreadPool, RunsExactlyItsThreadCountEvenAboveTheCores) {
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
    const auto squares = (*pool)->map(items, [](int& x) { return x * x; });
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(squares[i], i * i);
}

std::expected<PoolHandle, std::string> small_pool(std::size_t n) {
    return std::make_shared<ThreadPool>(n);
}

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
