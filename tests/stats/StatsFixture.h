#pragma once

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include "stats/AudienceCounts.h"
#include "stats/Clock.h"

namespace tw::test {

// A clock the test sets, in a fixed offset of +03:00.
class FakeClock : public Clock {
 public:
  QDateTime Now() const override { return now; }
  void Set(int y, int mo, int d, int h, int mi) {
    now = QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone(3 * 3600));
  }
  void Advance(int seconds) { now = now.addSecs(seconds); }

  // Invalid until Set is called, and Advance leaves an invalid time invalid.
  QDateTime now;
};

class FakeCounts : public AudienceCounts {
 public:
  ListenerSample Counts() const override { return counts; }
  ListenerSample counts;
};

}  // namespace tw::test
