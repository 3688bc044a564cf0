#pragma once

#include <QtGlobal>

namespace tw {

// The audience at one minute: stream listeners by format, chat players, service connections.
struct ListenerSample {
  qint64 time = 0;  // seconds since the epoch (UTC)
  int wma = 0;
  int mp3 = 0;
  int chat = 0;
  int service = 0;

  int Stream() const { return wma + mp3; }
  bool operator==(const ListenerSample&) const = default;
};

}  // namespace tw
