/*
 * Tests WorkerTeam, whose run calls a callback once for each index in [0, count) using threads
 * from a pool obtained through get_thread_pool. The first test checks that every index runs
 * exactly once per call, for sizes from 1 to 70000. The second checks that a team has all of its
 * pool's threads running at once, across rounds separated by pauses and across teams built again
 * on the same pool.
 */
#include "search/worker_team.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace kelvo::search {
namespace {

TEST(WorkerTeam, RunsEveryIndexOnceInEveryRound) {
    auto pool = get_thread_pool(6);
    ASSERT_TRUE(pool);
    WorkerTeam team(**pool);
    // Each count runs 20 rounds into one vector, so every slot must end at exactly 20.
    for (std::size_t count : {1u, 7u, 48u, 70000u}) {
        std::vector<std::atomic<int>> hits(count);
        for (int round = 0; round < 20; ++round) {
            team.run(count, [&](std::size_t i) { hits[i].fetch_add(1); });
        }
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(hits[i].load(), 20) << count << " " << i;
    }
}

TEST(WorkerTeam, UsesThePoolsThreadsAfterAPauseAndWhenRebuilt) {
    auto pool = get_thread_pool(4);
    ASSERT_TRUE(pool);
    for (int team_number = 0; team_number < 3; ++team_number) {
        WorkerTeam team(**pool);
        for (int round = 0; round < 3; ++round) {
            std::atomic<std::size_t> running{0}, peak{0};
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // Each of the 4 calls records how many are running and spins until the peak reaches 4,
            // so a peak of 4 shows that all four ran together. The 5-second deadline only keeps a
            // failing run from hanging.
            team.run(4, [&](std::size_t) {
                const std::size_t now = ++running;
                std::size_t seen = peak.load();
                // Raises peak to now unless another thread stored a larger value; a failed
                // exchange reloads seen and retries.
                while (now > seen && !peak.compare_exchange_weak(seen, now)) {
                }
                while (peak.load() < 4 && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::yield();
                }
                --running;
            });
            EXPECT_EQ(peak.load(), 4u);
            // Longer than the helpers wait, so the next round must call them in again.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }
}

}  // namespace
}  // namespace kelvo::search
