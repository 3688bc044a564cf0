#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tw {

// The bytes the stream server writes: MMSH chunks ($H header, $D data, $E end) and the HTTP
// responses that precede them. Every chunk is a 4-byte framing header (0x24, the type letter,
// a little-endian length of what follows) and, for $H and $D, 8 extension bytes: LocationId,
// Incarnation, AFFlags and the length again. Both lengths are always equal (one player reads
// the first, another the second), byte 0 never carries the B bit, and no stream-change chunk
// is ever made: players handle a mid-stream change badly.
//
// Thread contract: stateless functions, called on the stream server thread.
class MmshFraming {
 public:
  // Framing header + extension of $H and $D.
  static constexpr int kPrefixBytes = 12;
  // The largest $H or $D payload: the 16-bit length also counts the 8 extension bytes, and a
  // header split over two $H chunks is not reassembled by every player.
  static constexpr int kMaxPayloadBytes = 0xFFFF - 8;

  // $H: the ASF Header Object and the 50-byte start of the Data Object, LocationId 0.
  static QByteArray HeaderChunk(const QByteArray& header);
  // $D: one ASF data packet; locationId is its index in the session (0, 1, 2, ...).
  static QByteArray DataChunk(const QByteArray& packet, quint32 locationId);
  // $E with reason 0, the only end players take as a clean end of stream (a nonzero value
  // makes one of them reconnect in a loop).
  static QByteArray EndChunk();

  // HTTP response heads (status line, headers, blank line).
  static QByteArray DescribeResponse(int headerChunkBytes, quint32 clientId);
  static QByteArray PlayResponse(quint32 clientId);
  static QByteArray PlainAsfResponse();
  // No session to serve yet, or the listener limit is reached.
  static QByteArray UnavailableResponse();
};

}  // namespace tw
