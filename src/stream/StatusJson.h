#pragma once

#include <QByteArray>

#include "stream/StationStatus.h"

namespace tw {

// The answer to GET /status.json, which the listen page polls:
// {"name","description","link","genre","nowPlaying":{"artist","title"},"listeners","onAir"}.
//
// Thread contract: stateless, called on the stream thread per request.
class StatusJson {
 public:
  // The JSON document, UTF-8, compact.
  static QByteArray Body(const StationStatus& status);
  // The whole answer: head and body.
  static QByteArray Response(const StationStatus& status);
  // The answer with a JSON body, readable by a page of any origin (the status is public).
  static QByteArray JsonResponse(const QByteArray& body);
};

}  // namespace tw
