#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

namespace tw {

// The times inside one ASF data packet: its send time and the presentation time of each of its
// payloads, all in milliseconds since the encoder began. A listener who joins an encoder that
// has run for an hour would read times that start at an hour, and players take the first
// time for the stream's start (a position of 3600 s, a run-time limit that ends at once); so
// each listener's packets are shifted by the send time of its first packet and its stream
// begins near 0.
//
// Thread contract: stateless functions, called on the stream server thread.
class AsfPacketClock {
 public:
  // The packet's send time; nothing when it is too short or not an ASF data packet.
  static std::optional<quint32> SendTime(QByteArrayView packet);
  // Takes `ms` off the send time and off every payload's presentation time (a time below it
  // becomes 0). False, and the packet left as it was, when it does not parse.
  static bool Shift(char* packet, qsizetype size, quint32 ms);
};

}  // namespace tw
