/*
 * Moves one cursor over borrowed bytes, with Has as the gate before each advance and a failure
 * flag that is never cleared. The viewed bytes must outlive the reader and the views Take returns.
 */
#include "platform/net/OscarReader.h"

namespace tw {

bool OscarReader::Has(qsizetype n) {
  // Comparing with the bytes left avoids pos_ + n, which could overflow for a huge n.
  if (!ok_ || n < 0 || n > bytes_.size() - pos_) {
    ok_ = false;
    return false;
  }
  return true;
}

quint8 OscarReader::U8() {
  if (!Has(1)) {
    return 0;
  }
  return static_cast<quint8>(bytes_[pos_++]);
}

quint16 OscarReader::U16() {
  if (!Has(2)) {
    return 0;
  }
  const auto* p = reinterpret_cast<const uchar*>(bytes_.data() + pos_);
  pos_ += 2;
  return static_cast<quint16>((p[0] << 8) | p[1]);
}

quint32 OscarReader::U32() {
  // Two statements fix which half is read first; operands of a single expression could be
  // evaluated in either order.
  const quint32 high = U16();
  const quint32 low = U16();
  return (high << 16) | low;
}

quint16 OscarReader::U16Le() {
  const quint16 v = U16();
  return static_cast<quint16>((v >> 8) | (v << 8));
}

quint32 OscarReader::U32Le() {
  const quint32 low = U16Le();
  const quint32 high = U16Le();
  return (high << 16) | low;
}

QByteArrayView OscarReader::Take(qsizetype n) {
  if (!Has(n)) {
    return {};
  }
  const QByteArrayView part = bytes_.sliced(pos_, n);
  pos_ += n;
  return part;
}

QByteArrayView OscarReader::Rest() {
  return Take(Left());
}

}  // namespace tw
