#pragma once

#include <QByteArray>
#include <deque>

#include "stats/PlayRecord.h"

namespace tw {

// The body of GET /history.json, the listen page's "Недавно в эфире": the last plays, the
// newest first, each with its title, its start (ISO 8601 with the offset) and its stream
// listeners at the start: {"plays":[{"title":"…","start":"…","listeners":4},…]}.
//
// Thread contract: stateless, any thread.
class HistoryJson {
 public:
  // plays: the newest last, as the recorder keeps them. UTF-8, compact.
  static QByteArray Body(const std::deque<PlayRecord>& plays);
};

}  // namespace tw
