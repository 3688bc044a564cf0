#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

#include "stats/PlayRecord.h"

namespace tw {

// One line of stats/plays-YYYY-MM.csv:
//   start,end,title,path,ended,listeners_start,listeners_end,votes,rating,requests
// Times as the listener history writes them, in the offset of the start; title and path
// quoted where they need it.
//
// Thread contract: stateless, any thread.
class PlayCsv {
 public:
  static const QByteArray kHeader;                 // without its line end
  static QByteArray Line(const PlayRecord& play);  // with its line end
  // A line without its line end; none for a damaged one and for the header.
  static std::optional<PlayRecord> Parse(QByteArrayView line);
};

}  // namespace tw
