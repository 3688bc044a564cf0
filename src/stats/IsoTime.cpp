/*
 * Converts between epoch seconds with an offset and the fixed-width time text of the history
 * files. Parse checks the length, then the separators, then the ranges, and only then does the
 * calendar arithmetic, whose helpers rely on those checks. Format writes a time in the offset it
 * carries, so FromEpoch followed by Format gives back the wall clock of a stored record.
 */
#include "stats/IsoTime.h"

#include <QTimeZone>

namespace tw {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
qint64 DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day at the end: January and February belong
  // to the year before.
  y -= m <= 2 ? 1 : 0;
  // Division truncates toward zero, so a negative year is shifted first: -1 falls in era -1 with
  // yoe 399.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Days since 1 March: the month term is 0 for March, 31 for April and 61 for May.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 y is 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468
  // = 0.
  return qint64(era) * 146097 + doe - 719468;
}

bool LeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1..12, as it indexes the table.
  return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

// The digits at text[from, from + count) as a number; -1 when one is no digit.
int Digits(QByteArrayView text, qsizetype from, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) {
    const char c = text[from + i];
    if (c < '0' || c > '9') {
      return -1;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

void AppendTwo(QByteArray& out, int value) {
  // Two digits hold 0..99, so value must lie there.
  out.append(char('0' + value / 10));
  out.append(char('0' + value % 10));
}

}  // namespace

QByteArray IsoTime::Format(const QDateTime& time) {
  QByteArray out = time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
  const int offset = time.offsetFromUtc();
  // The sign is taken off before dividing, so -12600 seconds give 210 minutes and then "-03:30".
  const int minutes = (offset < 0 ? -offset : offset) / 60;
  out.append(offset < 0 ? '-' : '+');
  AppendTwo(out, minutes / 60);
  out.append(':');
  AppendTwo(out, minutes % 60);
  return out;
}

std::optional<IsoTime::Stamp> IsoTime::Parse(QByteArrayView text) {
  // yyyy-MM-ddTHH:mm:ss then Z or +HH:MM / -HH:MM
  if (text.size() != 20 && text.size() != 25) {
    return std::nullopt;
  }
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const int year = Digits(text, 0, 4);
  const int month = Digits(text, 5, 2);
  const int day = Digits(text, 8, 2);
  const int hour = Digits(text, 11, 2);
  const int minute = Digits(text, 14, 2);
  const int second = Digits(text, 17, 2);
  // The -1 of Digits fails these ranges too. The month is tested before DaysInMonth is called with
  // it.
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  int offset = 0;
  if (text.size() == 20) {
    if (text[19] != 'Z') {
      return std::nullopt;
    }
  } else {
    const char sign = text[19];
    const int oh = Digits(text, 20, 2);
    const int om = Digits(text, 23, 2);
    if ((sign != '+' && sign != '-') || text[22] != ':' || oh < 0 || oh > 14 || om < 0 || om > 59) {
      return std::nullopt;
    }
    offset = (oh * 60 + om) * 60 * (sign == '-' ? -1 : 1);
  }
  // The offset is taken off the wall clock to reach UTC: 21:07 at +03:00 is 18:07.
  const qint64 local = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return Stamp{local - offset, offset};
}

QDateTime IsoTime::FromEpoch(qint64 seconds, int offsetSeconds) {
  return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone(offsetSeconds));
}

}  // namespace tw
