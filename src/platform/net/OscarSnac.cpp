/*
 * Splits a channel-2 payload into header fields and data, and builds one from the same layout:
 * three u16 fields, a u32 request id, then the data.
 */
#include "platform/net/OscarSnac.h"

#include "platform/net/OscarReader.h"
#include "platform/net/OscarWriter.h"

namespace tw {
namespace {

constexpr quint16 kHasExtraBlock = 0x8000;

}  // namespace

std::optional<OscarSnac> OscarSnac::Parse(QByteArrayView payload) {
  OscarReader r(payload);
  OscarSnac snac;
  snac.family = r.U16();
  snac.subtype = r.U16();
  snac.flags = r.U16();
  snac.requestId = r.U32();
  // The block is a u16 length and that many bytes, so a length of 6 drops 8 bytes before the data
  // starts.
  if (snac.flags & kHasExtraBlock) {
    const quint16 skip = r.U16();
    r.Take(skip);
  }
  // Copied, so the result does not depend on the payload's lifetime. A bare 10-byte header is
  // valid and gives empty data.
  snac.data = r.Rest().toByteArray();
  if (!r.ok()) {
    return std::nullopt;
  }
  return snac;
}

QByteArray OscarSnac::Build(quint16 family, quint16 subtype, quint32 requestId,
                            QByteArrayView data) {
  OscarWriter w;
  // Flags stay 0, so no extra block is announced and the data follows the header directly.
  w.U16(family).U16(subtype).U16(0).U32(requestId).Bytes(data);
  return w.Data();
}

}  // namespace tw
