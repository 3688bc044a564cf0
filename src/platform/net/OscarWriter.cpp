/*
 * Appends to one growing buffer, with the integer writers built on U8. Each call returns the
 * writer itself, so calls chain and their order is the order on the wire.
 */
#include "platform/net/OscarWriter.h"

namespace tw {

OscarWriter& OscarWriter::U8(quint8 v) {
  data_.append(static_cast<char>(v));
  return *this;
}

OscarWriter& OscarWriter::U16(quint16 v) {
  return U8(static_cast<quint8>(v >> 8)).U8(static_cast<quint8>(v));
}

OscarWriter& OscarWriter::U32(quint32 v) {
  return U16(static_cast<quint16>(v >> 16)).U16(static_cast<quint16>(v));
}

OscarWriter& OscarWriter::U16Le(quint16 v) {
  // Low byte first: 0x1234 is written as 34 12, where U16 writes 12 34.
  return U8(static_cast<quint8>(v)).U8(static_cast<quint8>(v >> 8));
}

OscarWriter& OscarWriter::U32Le(quint32 v) {
  return U16Le(static_cast<quint16>(v)).U16Le(static_cast<quint16>(v >> 16));
}

OscarWriter& OscarWriter::Bytes(QByteArrayView bytes) {
  data_.append(bytes);
  return *this;
}

OscarWriter& OscarWriter::Tlv(quint16 type, QByteArrayView value) {
  // Cutting the value before taking its length keeps the two in step; 70000 bytes go out as 65535
  // with length FF FF. An empty value still writes its 4-byte header.
  const QByteArrayView kept = value.first(qMin<qsizetype>(value.size(), 0xFFFF));
  return U16(type).U16(static_cast<quint16>(kept.size())).Bytes(kept);
}

OscarWriter& OscarWriter::TlvU16(quint16 type, quint16 value) {
  // The length is fixed at 2 and must match the width of the value written, or a reader would lose
  // its place in the following TLVs.
  return U16(type).U16(2).U16(value);
}

OscarWriter& OscarWriter::TlvU32(quint16 type, quint32 value) {
  return U16(type).U16(4).U32(value);
}

}  // namespace tw
