#pragma once

#include <QString>
#include <QtGlobal>

#include "stats/TrackEnd.h"

namespace tw {

// One track that went on air, as the play history keeps it.
struct PlayRecord {
  qint64 start = 0;  // seconds since the epoch (UTC)
  qint64 end = 0;
  int offset = 0;  // the station's offset from UTC at the start, in seconds (for showing)
  QString title;
  QString path;
  TrackEnd ended = TrackEnd::Finished;
  int listenersAtStart = 0;  // stream listeners, both formats
  int listenersAtEnd = 0;
  int votes = 0;     // ratings the listeners gave it on air
  int rating = 0;    // its rating when it ended
  int requests = 0;  // listeners' requests for another track while it played

  int Change() const { return listenersAtEnd - listenersAtStart; }
  bool operator==(const PlayRecord&) const = default;
};

}  // namespace tw
