#pragma once

#include <QByteArray>

#include "stream/StationStatus.h"

namespace tw {

// The head of the answer to GET /stream.mp3 (and the other encoded streams): an ICY-style
// HTTP/1.0 200 with the station's texts as icy-* headers and, for a client that asked for
// titles, the metadata interval.
//
// Thread contract: stateless, called on the stream thread per request.
class Mp3ResponseHead {
 public:
  // icy-metaint: MP3 bytes between two metadata blocks; about one second at 128 kbit/s, so a
  // new title shows within a second and the blocks cost under 0.01 % of the stream.
  static constexpr int kMetaInt = 16000;

  // withMetadata: the request carried "Icy-MetaData: 1".
  static QByteArray Build(const StationStatus& status, bool withMetadata);
  // The same for a stream of another type and bitrate.
  static QByteArray Build(const StationStatus& status, bool withMetadata,
                          QByteArrayView contentType, int kbps);
};

}  // namespace tw
