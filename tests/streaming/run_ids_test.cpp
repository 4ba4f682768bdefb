/*
 * Checks the process-wide run cells. start_run draws an id from RUN_COUNTER only when none is
 * given, and makes the id current. run_is_active is false for run 0, for a run a newer one has
 * replaced, and for the run named in CANCEL_RUN_ID. finish_run clears the cells only when they
 * still name its own run.
 */
#include "streaming/run_ids.h"

#include <gtest/gtest.h>

namespace kelvo::streaming {
namespace {

class RunIdCells : public ::testing::Test {
  protected:
    // All three cells are shared by every test, so each test resets them here; the first test
    // relies on the counter starting at 1.
    void SetUp() override {
        RUN_COUNTER = 1;
        CURRENT_RUN_ID = 0;
        CANCEL_RUN_ID = 0;
    }
};

TEST_F(RunIdCells, DrawsFromTheCounterOnlyWithoutAnId) {
    EXPECT_EQ(start_run(std::nullopt), 1u);
    EXPECT_EQ(start_run(std::nullopt), 2u);
    EXPECT_EQ(start_run(std::nullopt), 3u);
    // An explicit id is returned and made current without advancing the counter, so the next draw
    // still gives 4.
    EXPECT_EQ(start_run(40), 40u);
    EXPECT_EQ(CURRENT_RUN_ID, 40u);
    EXPECT_EQ(start_run(std::nullopt), 4u);
}

TEST_F(RunIdCells, RunZeroStopsAtItsFirstCheck) {
    EXPECT_EQ(start_run(0), 0u);
    EXPECT_FALSE(run_is_active(0));
}

TEST_F(RunIdCells, NewerRunSupersedesAndKeepsItsIdAfterTheOlderFinishes) {
    start_run(1);
    EXPECT_TRUE(run_is_active(1));
    start_run(2);
    EXPECT_FALSE(run_is_active(1));
    EXPECT_TRUE(run_is_active(2));
    finish_run(1);
    EXPECT_EQ(CURRENT_RUN_ID, 2u);
    EXPECT_TRUE(run_is_active(2));
}

TEST_F(RunIdCells, CancelStopsTheRunAndFinishClearsBothMarks) {
    start_run(5);
    CANCEL_RUN_ID = 5;
    EXPECT_FALSE(run_is_active(5));
    finish_run(5);
    EXPECT_EQ(CURRENT_RUN_ID, 0u);
    EXPECT_EQ(CANCEL_RUN_ID, 0u);
}

TEST_F(RunIdCells, MarksOfOtherRunsAreLeftAlone) {
    start_run(7);
    CANCEL_RUN_ID = 3;  // a run that has ended: the current one goes on
    EXPECT_TRUE(run_is_active(7));
    finish_run(6);  // an older run finishing must not lose a newer run's cancel
    CANCEL_RUN_ID = 7;
    finish_run(6);
    EXPECT_EQ(CANCEL_RUN_ID, 7u);
    EXPECT_EQ(CURRENT_RUN_ID, 7u);
    EXPECT_FALSE(run_is_active(7));
}

TEST_F(RunIdCells, StartClearsAMarkSetBeforeIt) {
    CANCEL_RUN_ID = 9;
    // start_run clears a cancel mark already left for its own id, so a stale cancel cannot stop
    // the new run.
    start_run(9);
    EXPECT_TRUE(run_is_active(9));
}

}  // namespace
}  // namespace kelvo::streaming
