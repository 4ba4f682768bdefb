/*
 * Checks that raise_open_file_limit lifts the soft descriptor limit to the hard one, returns it,
 * and returns the same on a second call.
 */
#include "platform/open_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace kelvo::platform {
namespace {

TEST(OpenFiles, SoftLimitIsRaisedToTheHardLimitOnce) {
    const std::size_t soft = raise_open_file_limit();
    struct rlimit now;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(now.rlim_cur, now.rlim_max);
    // An unlimited hard limit is not compared with the returned count.
    if (now.rlim_cur != RLIM_INFINITY) {
        EXPECT_EQ(soft, now.rlim_cur);
    }
    EXPECT_EQ(raise_open_file_limit(), soft);
}

}  // namespace
}  // namespace kelvo::platform
