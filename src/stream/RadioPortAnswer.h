#pragma once

#include <QByteArray>

#include "stream/RadioPortRoute.h"
#include "stream/StationStatus.h"

namespace tw {

// The radio port's answers that carry no stream: the listen page, both forms of the status,
// the playlists and 404. Each is a whole answer (head and body); HEAD gets its head.
//
// Thread contract: stateless, called on the stream thread per request.
class RadioPortAnswer {
 public:
  // host: the authority the client reached the port by ("host:port"), for the stream's URL.
  static QByteArray Build(const RadioPortRoute::Route& route, const StationStatus& status,
                          const QByteArray& host);
  // The MP3 stream's URL through that authority (https for a client that came over TLS).
  static QByteArray StreamUrl(const QByteArray& host, bool secure);
};

}  // namespace tw
