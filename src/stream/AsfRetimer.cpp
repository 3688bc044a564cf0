/*
 * Shifts times in a scratch copy, never in the chunk itself, because other listeners are sent the
 * same bytes.
 */
#include "stream/AsfRetimer.h"

#include <cstring>

#include "stream/AsfPacketClock.h"

namespace tw {

QByteArrayView AsfRetimer::View(QByteArrayView bytes, qsizetype packetAt,
                                std::optional<quint32>& base) {
  if (packetAt < 0 || packetAt >= bytes.size()) {
    return bytes;
  }
  if (!base) {
    base = AsfPacketClock::SendTime(bytes.sliced(packetAt));
    if (!base) {
      return bytes;
    }
  }
  // Growing the vector moves the QByteArray objects but not their heap bytes, so views given
  // earlier in this write stay valid.
  if (used_ == scratch_.size()) {
    scratch_.emplace_back();
  }
  QByteArray& copy = scratch_[used_];
  copy.resize(bytes.size());
  std::memcpy(copy.data(), bytes.data(), std::size_t(bytes.size()));
  if (!AsfPacketClock::Shift(copy.data() + packetAt, copy.size() - packetAt, *base)) {
    return bytes;
  }
  ++used_;
  return QByteArrayView(copy);
}

}  // namespace tw
