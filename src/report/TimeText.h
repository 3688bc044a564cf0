#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace tw {

// The station's time texts, in the Russian regional formats it was made for.
class TimeText {
 public:
  // Seconds as minutes:seconds, minutes never folded into hours: 0 -> "0:00", 65 -> "1:05",
  // 3600 -> "60:00". A negative count is shown as 0:00.
  static QString GetTime(int seconds);
  static QString ShortDate(const QDate& date);   // dd.MM.yyyy
  static QString LongTime(const QTime& time);    // HH:mm:ss
  static QString DateTime(const QDateTime& at);  // short date, blank, long time
};

}  // namespace tw
