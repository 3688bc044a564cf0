#pragma once

#include <QByteArray>

#include "stream/StationStatus.h"

namespace tw {

// The answer to GET /status-json.xsl: the station's status in the form that now-playing
// widgets read from streaming servers, {"icestats":{..., "source":{"listenurl", "title",
// "listeners", "server_name", "server_description", "genre", "bitrate", ...}}}, "source" an
// array when several streams are offered. Off air there is no source, as such a server says
// when no stream is mounted.
//
// Thread contract: stateless, called on the stream thread per request.
class IcecastStatusJson {
 public:
  // baseUrl: the port's absolute URL without a path ("http://host:port"); host: the
  // authority in it.
  static QByteArray Body(const StationStatus& status, const QByteArray& baseUrl,
                         const QByteArray& host);
  // The whole answer: head and body.
  static QByteArray Response(const StationStatus& status, const QByteArray& baseUrl,
                             const QByteArray& host);
};

}  // namespace tw
