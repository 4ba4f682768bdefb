/*
 * Drives CrashWindow::record with ascending failure times and checks each answer: it returns true
 * once three failures fall within less than sixty seconds, so 0, 30, 59 gives up while 0, 30, 60
 * does not. Each case builds a fresh window, so no history carries from one case to the next.
 */
#include "app/crash_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvo {
namespace {

TEST(CrashWindow, GivesUpOnTheThirdFailureWithinAMinute) {
    struct Case {
        const char* name;
        std::vector<int> seconds;   // failure times, ascending
        std::vector<bool> give_up;  // what each record answers
    };
    // In the gap case, at 105 the failure at 0 has dropped out while 50 (55 seconds old) and 100
    // still count, making three; at 70 in the last case the failures at 1, 2 and 3 are over sixty
    // seconds old.
    const std::vector<Case> cases = {
        {"three at once", {0, 0, 0}, {false, false, true}},
        {"the third just inside the minute", {0, 30, 59}, {false, false, true}},
        {"the first a minute old by the third", {0, 30, 60}, {false, false, false}},
        {"one every 31 seconds never gives up",
         {0, 31, 62, 93, 124},
         {false, false, false, false, false}},
        {"an old failure is forgotten, newer ones count",
         {0, 61, 62, 63},
         {false, false, false, true}},
        {"a gap lets only the failures after it count",
         {0, 50, 100, 105},
         {false, false, false, true}},
        {"recording on after giving up keeps the newest",
         {0, 1, 2, 3, 70},
         {false, false, true, true, false}},
    };
    for (const auto& c : cases) {
        CrashWindow window;
        for (std::size_t i = 0; i < c.seconds.size(); ++i) {
            // Each time is that many seconds after the clock's epoch, so the cases need no real
            // clock.
            const CrashWindow::Clock::time_point at{std::chrono::seconds(c.seconds[i])};
            EXPECT_EQ(window.record(at), c.give_up[i]) << c.name << ", failure " << i;
        }
    }
}

}  // namespace
}  // namespace kelvo
