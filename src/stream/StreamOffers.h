#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/audio/StreamFormat.h"
#include "stream/StationStatus.h"

namespace tw {

// The encoded streams the radio port offers, as its playlists, status answers and listen page
// name them.
//
// Thread contract: stateless functions, any thread.
class StreamOffers {
 public:
  // The formats on offer, the main MP3 stream first, then AAC, Opus and the low MP3: the order
  // of a playlist, where a player takes the first entry it can play.
  static std::vector<StreamFormat> Offered(const StationStatus& status);
  static QByteArray ContentType(StreamFormat format);
  // "AAC 96 kbit/s".
  static QString Label(StreamFormat format, int kbps);
};

}  // namespace tw
