#pragma once

#include <QDateTime>

namespace tw {

// The wall clock the history reads, in the station's own time zone; tests drive their own.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime Now() const = 0;
};

}  // namespace tw
