/*
 * Checks page_memory_limit_mib: a quarter of physical memory in MiB, kept between 1,024 and 2,048,
 * with 0 read as unknown and given 2,048. For 6 GiB a quarter is 1.5 GiB, 1,536 MiB; 2 GiB gives
 * 512, raised to 1,024.
 */
#include "app/page_memory_limit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kelvo {
namespace {

TEST(PageMemoryLimit, IsAQuarterOfTheMachineBetweenOneAndTwoGiB) {
    constexpr std::uint64_t GIB = std::uint64_t{1} << 30;
    struct Case {
        std::uint64_t physical;
        std::uint32_t limit_mib;
    };
    const std::vector<Case> cases = {
        {0, 2048},  // unknown: the full limit
        {2 * GIB, 1024}, {4 * GIB, 1024},  {6 * GIB, 1536},
        {8 * GIB, 2048}, {24 * GIB, 2048}, {std::uint64_t{1} << 50, 2048},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(page_memory_limit_mib(c.physical), c.limit_mib) << c.physical << " bytes";
    }
}

}  // namespace
}  // namespace kelvo
