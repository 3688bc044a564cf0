/*
 * Builds the byte strings that go out to Windows Media and plain ASF clients, without keeping any
 * state. Header and data chunks share one framing helper, while the end chunk is a constant with a
 * shorter layout. The two MMSH answers share their common headers and differ in content type and
 * in whether a length is announced.
 */
#include "stream/MmshFraming.h"

#include <QtEndian>

namespace tw {

namespace {

// The token a live Windows Media encoder names itself with; players that care about the
// Server header (Windows Media Player) expect it on a live stream.
constexpr char kServerHeader[] = "Server: Rex/9.0.0.2980\r\n";

// The length covers the payload plus the 8 extension bytes, not the 4 bytes before them: a
// 100-byte payload gives length 108 and a chunk of 112 bytes. Payloads must stay within
// kMaxPayloadBytes (65527, giving 65535), or the cast to 16 bits would wrap.
QByteArray Chunk(char type, const QByteArray& payload, quint32 locationId, quint8 afFlags) {
  const int length = int(payload.size()) + 8;
  QByteArray chunk(MmshFraming::kPrefixBytes, '\0');
  auto* p = reinterpret_cast<uchar*>(chunk.data());
  p[0] = 0x24;
  p[1] = uchar(type);
  qToLittleEndian<quint16>(quint16(length), p + 2);
  qToLittleEndian<quint32>(locationId, p + 4);
  p[8] = 0;  // Incarnation
  p[9] = afFlags;
  qToLittleEndian<quint16>(quint16(length), p + 10);
  chunk.append(payload);
  return chunk;
}

QByteArray CommonHeaders(quint32 clientId) {
  return QByteArray(kServerHeader) +
         "Cache-Control: no-cache\r\n"
         "Pragma: no-cache\r\n"
         "Pragma: client-id=" +
         QByteArray::number(clientId) +
         "\r\n"
         "Pragma: features=\"broadcast\"\r\n";
}

}  // namespace

QByteArray MmshFraming::HeaderChunk(const QByteArray& header) {
  Q_ASSERT(header.size() <= kMaxPayloadBytes);
  // AFFlags 0x0C: the whole header is in this one chunk.
  return Chunk('H', header, 0, 0x0C);
}

QByteArray MmshFraming::DataChunk(const QByteArray& packet, quint32 locationId) {
  Q_ASSERT(packet.size() <= kMaxPayloadBytes);
  return Chunk('D', packet, locationId, 0);
}

// The explicit size of 8 is needed because the literal contains zero bytes: without it the array
// would end after the third byte.
QByteArray MmshFraming::EndChunk() {
  // Type, length 4, then the 4-byte reason: zero.
  return QByteArray("\x24\x45\x04\x00\x00\x00\x00\x00", 8);
}

// The body is one framed chunk, so headerChunkBytes must include the 12-byte prefix: 112 for a
// 100-byte header.
QByteArray MmshFraming::DescribeResponse(int headerChunkBytes, quint32 clientId) {
  return "HTTP/1.0 200 OK\r\n" + CommonHeaders(clientId) +
         "Content-Type: application/vnd.ms.wms-hdr.asfv1\r\n"
         "Content-Length: " +
         QByteArray::number(headerChunkBytes) +
         "\r\n"
         "Connection: close\r\n\r\n";
}

// No Content-Length here: the stream has no known size, and its end is the close of the
// connection.
QByteArray MmshFraming::PlayResponse(quint32 clientId) {
  return "HTTP/1.0 200 OK\r\n" + CommonHeaders(clientId) +
         "Content-Type: application/x-mms-framed\r\n"
         "Connection: close\r\n\r\n";
}

QByteArray MmshFraming::PlainAsfResponse() {
  return QByteArray("HTTP/1.0 200 OK\r\n") + kServerHeader +
         "Content-Type: video/x-ms-asf\r\n"
         "Cache-Control: no-cache\r\n"
         "Pragma: no-cache\r\n"
         "Connection: close\r\n\r\n";
}

QByteArray MmshFraming::UnavailableResponse() {
  return QByteArray("HTTP/1.0 503 Service Unavailable\r\n") + kServerHeader +
         "Content-Length: 0\r\n"
         "Connection: close\r\n\r\n";
}

}  // namespace tw
