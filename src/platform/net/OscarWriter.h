#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace tw {

// Builds the bytes of an OSCAR message: big-endian integers (little-endian where the ICQ
// parts want them), blocks and TLVs (u16 type, u16 length, value).
class OscarWriter {
 public:
  OscarWriter& U8(quint8 v);
  OscarWriter& U16(quint16 v);
  OscarWriter& U32(quint32 v);
  OscarWriter& U16Le(quint16 v);
  OscarWriter& U32Le(quint32 v);
  OscarWriter& Bytes(QByteArrayView bytes);
  // A value longer than a u16 length can say is cut to 65535 bytes.
  OscarWriter& Tlv(quint16 type, QByteArrayView value = {});
  OscarWriter& TlvU16(quint16 type, quint16 value);
  OscarWriter& TlvU32(quint16 type, quint32 value);

  const QByteArray& Data() const { return data_; }

 private:
  QByteArray data_;
};

}  // namespace tw
