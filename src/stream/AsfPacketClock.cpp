#include "stream/AsfPacketClock.h"

#include <QtEndian>
#include <vector>

namespace tw {

namespace {

// A field of 0, 1, 2 or 4 bytes as its two-bit length type says.
int FieldBytes(int type) {
  return type == 3 ? 4 : type;
}

// Walks a packet's parsing information and payloads, recording where the times are.
class PacketWalk {
 public:
  PacketWalk(const uchar* p, qsizetype size) : p_(p), size_(size) {}

  // The offset of the send time and of each presentation time; false when malformed.
  bool Run(qsizetype& sendTime, std::vector<qsizetype>& presentation) {
    if (!Take(1)) {
      return false;
    }
    const uchar first = p_[0];
    qsizetype at = 1;
    if (first & 0x80) {
      // Error correction data: its length in the low nibble; the flags byte is the first
      // byte of the parsing information then.
      at += first & 0x0F;
      if (at >= size_) {
        return false;
      }
      pos_ = at;
      if (!Take(1)) {
        return false;
      }
    }
    const uchar lengthType = p_[pos_ - 1];
    if (!Take(1)) {
      return false;
    }
    const uchar property = p_[pos_ - 1];
    const bool multiple = lengthType & 0x01;
    quint32 padding = 0;
    if (!Take(FieldBytes((lengthType >> 5) & 3)) || !Take(FieldBytes((lengthType >> 1) & 3)) ||
        !Read(FieldBytes((lengthType >> 3) & 3), padding)) {
      return false;
    }
    sendTime = pos_;
    if (!Take(4 + 2)) {  // send time, duration
      return false;
    }
    int payloads = 1;
    int payloadLengthType = 0;
    if (multiple) {
      if (!Take(1)) {
        return false;
      }
      payloads = p_[pos_ - 1] & 0x3F;
      payloadLengthType = (p_[pos_ - 1] >> 6) & 3;
    }
    const int objectBytes = FieldBytes((property >> 4) & 3);
    const int offsetBytes = FieldBytes((property >> 2) & 3);
    const int replicatedBytes = FieldBytes(property & 3);
    for (int i = 0; i < payloads; ++i) {
      const qsizetype offsetAt = pos_ + 1 + objectBytes;
      quint32 replicated = 0;
      if (!Take(1 + objectBytes + offsetBytes) || !Read(replicatedBytes, replicated)) {
        return false;
      }
      if (replicated == 1) {
        // Compressed payload: the offset field holds the presentation time.
        if (offsetBytes != 4) {
          return false;
        }
        presentation.push_back(offsetAt);
        if (!Take(1)) {  // presentation time delta
          return false;
        }
      } else if (replicated >= 8) {
        presentation.push_back(pos_ + 4);  // after the media object's size
      }
      if (!Take(replicated == 1 ? 0 : replicated)) {
        return false;
      }
      quint32 length = 0;
      if (multiple) {
        if (!Read(FieldBytes(payloadLengthType), length) || !Take(length)) {
          return false;
        }
      } else if (qsizetype(padding) > size_ - pos_) {
        return false;
      }
    }
    return true;
  }

 private:
  bool Take(qsizetype n) {
    if (n < 0 || n > size_ - pos_) {
      return false;
    }
    pos_ += n;
    return true;
  }
  bool Read(int bytes, quint32& out) {
    const qsizetype at = pos_;
    if (!Take(bytes)) {
      return false;
    }
    switch (bytes) {
      case 0:
        out = 0;
        break;
      case 1:
        out = p_[at];
        break;
      case 2:
        out = qFromLittleEndian<quint16>(p_ + at);
        break;
      default:
        out = qFromLittleEndian<quint32>(p_ + at);
    }
    return true;
  }

  const uchar* p_;
  qsizetype size_;
  qsizetype pos_ = 0;
};

quint32 Minus(const uchar* at, quint32 ms) {
  const quint32 time = qFromLittleEndian<quint32>(at);
  return time > ms ? time - ms : 0;
}

}  // namespace

std::optional<quint32> AsfPacketClock::SendTime(QByteArrayView packet) {
  const auto* p = reinterpret_cast<const uchar*>(packet.data());
  qsizetype sendTime = 0;
  std::vector<qsizetype> presentation;
  if (!PacketWalk(p, packet.size()).Run(sendTime, presentation)) {
    return std::nullopt;
  }
  return qFromLittleEndian<quint32>(p + sendTime);
}

bool AsfPacketClock::Shift(char* packet, qsizetype size, quint32 ms) {
  auto* p = reinterpret_cast<uchar*>(packet);
  qsizetype sendTime = 0;
  std::vector<qsizetype> presentation;
  if (!PacketWalk(p, size).Run(sendTime, presentation)) {
    return false;
  }
  qToLittleEndian<quint32>(Minus(p + sendTime, ms), p + sendTime);
  for (const qsizetype at : presentation) {
    qToLittleEndian<quint32>(Minus(p + at, ms), p + at);
  }
  return true;
}

}  // namespace tw
