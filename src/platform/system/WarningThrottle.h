#pragma once

#include <QtGlobal>
#include <chrono>

namespace tw {

// Holds a warning that a flood can repeat thousands of times a second (out of descriptors, a
// host past its limit) to one line a minute: the first occurrence is told at once, the ones
// after it within the interval are only counted, and the count is told with the next line
// (the next occurrence after the interval, or Due() when the flood stopped meanwhile).
//
// Thread contract: one thread at a time (the owner's).
class WarningThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kInterval = std::chrono::minutes(1);

  explicit WarningThrottle(Clock::duration interval = kInterval) : interval_(interval) {}

  // Counts one occurrence; true when a line is to be told now (then call Take()).
  bool Note(Clock::time_point now);
  // True when occurrences were counted and the interval since the last line has passed.
  bool Due(Clock::time_point now) const;
  // The occurrences the line told now stands for (at least 1 after a Note); the interval
  // starts again.
  quint64 Take(Clock::time_point now);
  // Occurrences counted since the last line.
  quint64 Waiting() const { return waiting_; }

 private:
  bool IntervalOver(Clock::time_point now) const { return !told_ || now - last_ >= interval_; }

  Clock::duration interval_;
  Clock::time_point last_;
  bool told_ = false;
  quint64 waiting_ = 0;
};

}  // namespace tw
