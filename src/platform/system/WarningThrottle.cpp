/*
 * Note counts occurrences, and Take hands over the count and restarts the interval that Note and
 * Due test.
 */
#include "platform/system/WarningThrottle.h"

namespace tw {

bool WarningThrottle::Note(Clock::time_point now) {
  ++waiting_;
  return IntervalOver(now);
}

bool WarningThrottle::Due(Clock::time_point now) const {
  return waiting_ > 0 && IntervalOver(now);
}

quint64 WarningThrottle::Take(Clock::time_point now) {
  const quint64 count = waiting_;
  waiting_ = 0;
  told_ = true;
  last_ = now;
  return count;
}

}  // namespace tw
