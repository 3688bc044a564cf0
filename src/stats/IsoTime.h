#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <optional>

namespace tw {

// The history files' times: ISO 8601 with the offset from UTC, to the second
// ("2027-01-05T21:07:00+03:00"), so a line says both the operator's wall clock and the instant.
// Reading is by hand, not QDateTime::fromString: a year of minutes is half a million times.
//
// Thread contract: stateless, any thread.
class IsoTime {
 public:
  // The time in its own offset ("+00:00" for UTC, never "Z").
  static QByteArray Format(const QDateTime& time);
  struct Stamp {
    qint64 seconds = 0;  // since the epoch (UTC)
    int offset = 0;      // seconds ahead of UTC
  };
  // "Z" is read as "+00:00". None for anything else than the exact shape with a valid date,
  // time and offset.
  static std::optional<Stamp> Parse(QByteArrayView text);
  // A time of the epoch seconds in the given offset from UTC, in seconds.
  static QDateTime FromEpoch(qint64 seconds, int offsetSeconds);
};

}  // namespace tw
