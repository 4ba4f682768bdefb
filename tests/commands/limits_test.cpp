/*
 * Table tests for the sizing helpers: the result limit, thread counts for folder batches and
 * streaming runs, and folders handled per round. Each case gives the inputs and the one value the
 * helper must return, which pins down defaults, lower bounds and upper clamps.
 */
#include "commands/limits.h"

#include <gtest/gtest.h>

namespace kelvo::commands {
namespace {

TEST(Limits, ResultLimitDefaultsAndClamps) {
    struct Case {
        std::optional<std::uint64_t> given;
        std::uint64_t when_absent;
        std::uint64_t expected;
    };
    // An absent limit takes when_absent, and 0 becomes 1. Anything above 10000 clamps to 10000
    // whatever the default; UINT64_MAX is the extreme case.
    for (const Case& c : {Case{std::nullopt, 10000, 10000}, Case{std::nullopt, 1000, 1000},
                          Case{0, 10000, 1}, Case{5, 10000, 5}, Case{10000, 1000, 10000},
                          Case{25000, 10000, 10000}, Case{UINT64_MAX, 1000, 10000}}) {
        EXPECT_EQ(result_limit(c.given, c.when_absent), c.expected)
            << (c.given ? std::to_string(*c.given) : "absent");
    }
}

TEST(Limits, FolderBatchThreadsDefaultToFourWithinOneToSixteen) {
    EXPECT_EQ(folder_batch_threads(std::nullopt), 4u);
    EXPECT_EQ(folder_batch_threads(0), 1u);
    EXPECT_EQ(folder_batch_threads(6), 6u);
    EXPECT_EQ(folder_batch_threads(64), 16u);
}

TEST(Limits, StreamingThreadsFollowTheProcessorCount) {
    // A processor count of 0 gets 6 threads. Counts below 2 rise to 2, and counts above 16 cap at
    // 16.
    EXPECT_EQ(streaming_thread_count(0), 6u);
    EXPECT_EQ(streaming_thread_count(1), 2u);
    EXPECT_EQ(streaming_thread_count(12), 12u);
    EXPECT_EQ(streaming_thread_count(128), 16u);
}

TEST(Limits, FoldersPerRoundGrowWithRootsBetweenEightAndFortyEight) {
    struct Case {
        unsigned threads;
        std::size_t roots;
        std::size_t expected;
    };
    // The cases agree with threads times roots, with roots counting for at most 8, held between 8
    // and 48. For example, 8 threads and 3 roots give 24, 12 and 5 would give 60 and clamp to 48,
    // and 4 with 26 give 4 × 8 = 32.
    for (const Case& c : {Case{2, 1, 8}, Case{6, 1, 8}, Case{6, 2, 12}, Case{8, 0, 8},
                          Case{8, 3, 24}, Case{16, 1, 16}, Case{16, 3, 48}, Case{4, 26, 32},
                          Case{12, 1, 12}, Case{12, 5, 48}, Case{2, 4, 8}}) {
        EXPECT_EQ(folders_per_round(c.threads, c.roots), c.expected)
            << c.threads << " threads, " << c.roots << " roots";
    }
}

}  // namespace
}  // namespace kelvo::commands
