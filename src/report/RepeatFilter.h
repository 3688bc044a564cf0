#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <limits>

namespace tw {

// Holds back a report line that comes again and again: within one second the same line (the
// same text from the same sender, whose address the text carries) is let through kLetThrough
// times, and the rest are only counted. Once that second is over, Due hands over each line
// that was held back with its count, for one summary line. At most kTracked lines are
// followed at a time; a new line beyond them passes unfollowed.
//
// Thread contract: one thread uses an instance. Times are the caller's milliseconds.
class RepeatFilter {
 public:
  static constexpr int kLetThrough = 10;
  static constexpr qint64 kWindowMs = 1000;
  static constexpr qsizetype kTracked = 256;

  struct HeldBack {
    QString line;
    int count = 0;
  };

  // Whether this line is written now; false when it is only counted.
  bool Pass(const QString& line, qint64 nowMs);
  // The lines whose second is over and that were held back, each once; forgets every line
  // whose second is over.
  QList<HeldBack> Due(qint64 nowMs);
  // Every line held back so far, whatever the time (at the end).
  QList<HeldBack> All() { return Due(std::numeric_limits<qint64>::max()); }
  bool Holding() const { return holding_ > 0; }

 private:
  struct Window {
    qint64 startMs = 0;
    int passed = 0;
    int held = 0;
  };
  QHash<QString, Window> windows_;
  int holding_ = 0;  // windows with a line held back
};

}  // namespace tw
