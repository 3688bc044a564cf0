#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <optional>

#include "stats/ListenerSample.h"

namespace tw {

// One line of stats/listeners-YYYY-MM.csv:
//   time,wma_listeners,mp3_listeners,chat_players,service_connections
//   2027-01-05T21:07:00+03:00,4,2,3,3
//
// Thread contract: stateless, any thread.
class ListenerCsv {
 public:
  static const QByteArray kHeader;  // without its line end
  // The line of a sample taken at time (in that time's offset), with its line end.
  static QByteArray Line(const QDateTime& time, const ListenerSample& sample);
  // A line without its line end; none for a damaged one (a wrong field count, a bad time, a
  // figure that is no whole number of 0..kMaxCount) and for the header.
  static std::optional<ListenerSample> Parse(QByteArrayView line);

  // More listeners than any radio port can hold is no figure but damage.
  static constexpr int kMaxCount = 10'000'000;
};

}  // namespace tw
