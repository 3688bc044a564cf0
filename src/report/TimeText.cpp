/*
 * Formats durations by integer division and dates and times by fixed numeric patterns.
 */
#include "report/TimeText.h"

namespace tw {

using namespace Qt::StringLiterals;

QString TimeText::GetTime(int seconds) {
  if (seconds < 0) {
    seconds = 0;
  }
  const int minutes = seconds / 60;
  const int rest = seconds % 60;
  // Pads seconds up to 9 with a zero: 125 splits into 2 and 5 and gives "2:05".
  return QString::number(minutes) + (rest > 9 ? u":"_s : u":0"_s) + QString::number(rest);
}

QString TimeText::ShortDate(const QDate& date) {
  return date.toString(u"dd.MM.yyyy"_s);
}

QString TimeText::LongTime(const QTime& time) {
  return time.toString(u"HH:mm:ss"_s);
}

QString TimeText::DateTime(const QDateTime& at) {
  return ShortDate(at.date()) + u' ' + LongTime(at.time());
}

}  // namespace tw
