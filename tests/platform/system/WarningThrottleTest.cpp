#include <gtest/gtest.h>

#include "platform/system/WarningThrottle.h"

namespace tw {
namespace {

using namespace std::chrono_literals;
using Clock = WarningThrottle::Clock;

// A flood of the same warning: the first line at once, then one a minute with the count of
// what it stands for, and the rest of a flood that stopped told once the minute is over.
TEST(WarningThrottleTest, OneLineAMinuteCountingTheRest) {
  WarningThrottle throttle;
  const Clock::time_point t0{};
  ASSERT_TRUE(throttle.Note(t0));
  EXPECT_EQ(throttle.Take(t0), 1u);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_FALSE(throttle.Note(t0 + 1ms * i));
  }
  EXPECT_FALSE(throttle.Due(t0 + 59s));
  EXPECT_TRUE(throttle.Note(t0 + 60s));
  EXPECT_EQ(throttle.Take(t0 + 60s), 1001u);

  EXPECT_FALSE(throttle.Note(t0 + 61s));
  EXPECT_FALSE(throttle.Due(t0 + 119s));
  EXPECT_TRUE(throttle.Due(t0 + 120s));
  EXPECT_EQ(throttle.Take(t0 + 120s), 1u);
  EXPECT_FALSE(throttle.Due(t0 + 500s)) << "nothing new: nothing to tell";
  EXPECT_TRUE(throttle.Note(t0 + 500s));
}

}  // namespace
}  // namespace tw
