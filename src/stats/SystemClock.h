#pragma once

#include "stats/Clock.h"

namespace tw {

// The machine's clock in its local time zone. Any thread.
class SystemClock final : public Clock {
 public:
  QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

}  // namespace tw
