/*
 * Cuts a muxer's ASF byte stream, arriving in pieces of any size, into one header and fixed-size
 * packets for an AsfStreamSink. Write buffers until the header is complete, opens the session with
 * it, then passes on each whole packet with its send time; Finish closes the session.
 */
#include "platform/audio/AsfPacketSplitter.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr unsigned char kHeaderGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                           0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
// Every data packet begins with error-correction data of two bytes.
constexpr unsigned char kPacketStart = 0x82;

// Reads a little-endian number, last byte first: 2C 01 gives 0x012C, or 300. The caller checks the
// bounds.
quint64 Le(const QByteArray& b, qsizetype at, int size) {
  quint64 v = 0;
  for (int i = size - 1; i >= 0; --i) {
    v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  }
  return v;
}

int FieldSize(int code) {
  static constexpr int kSizes[4] = {0, 1, 2, 4};
  return kSizes[code & 3];
}

}  // namespace

AsfPacketSplitter::AsfPacketSplitter(AsfStreamSink& sink, int packetSize, int bitsPerSecond)
    : sink_(sink), packetSize_(packetSize), bitsPerSecond_(bitsPerSecond) {}

Result AsfPacketSplitter::Write(const char* data, qint64 size) {
  if (dropping_ || finished_) {
    return Result::Ok();
  }
  buffer_.append(data, size);
  if (!started_) {
    if (buffer_.size() < 30) {
      return Result::Ok();
    }
    if (std::memcmp(buffer_.constData(), kHeaderGuid, sizeof kHeaderGuid) != 0) {
      return Result::Fail(u"The muxer did not write an ASF header"_s);
    }
    const quint64 headerObject = Le(buffer_, 16, 8);
    const quint64 total = headerObject + kDataObjectStart;
    // The limit keeps a corrupt length from making the buffer grow without end.
    if (headerObject < 30 || total > 0x10000000) {
      return Result::Fail(u"The ASF header is damaged"_s);
    }
    if (quint64(buffer_.size()) < total) {
      return Result::Ok();
    }
    sink_.StartSession(buffer_.left(qsizetype(total)), packetSize_, bitsPerSecond_);
    buffer_.remove(0, qsizetype(total));
    started_ = true;
  }
  qsizetype pos = 0;
  while (buffer_.size() - pos >= packetSize_) {
    // With trailer_ set, a block without the packet marker ends the packets; it and all later
    // input are discarded, still reported as success.
    if (trailer_ && static_cast<unsigned char>(buffer_[pos]) != kPacketStart) {
      dropping_ = true;
      break;
    }
    QByteArray packet = buffer_.mid(pos, packetSize_);
    pos += packetSize_;
    sink_.Packet(packet, SendTimeMs(packet));
  }
  // A partial packet waits for the next Write; Finish discards it.
  buffer_.remove(0, pos);
  if (dropping_) {
    buffer_.clear();
  }
  return Result::Ok();
}

void AsfPacketSplitter::Finish() {
  if (started_ && !finished_) {
    sink_.EndSession();
  }
  finished_ = true;
  buffer_.clear();
}

qint64 AsfPacketSplitter::SendTimeMs(const QByteArray& p) {
  if (p.size() < 3 || static_cast<unsigned char>(p[0]) != kPacketStart) {
    return -1;
  }
  // The low four bits give the error-correction length: 0x82 gives 2, so the flags start at offset
  // 3.
  qsizetype at = 1 + (static_cast<unsigned char>(p[0]) & 0x0F);
  if (p.size() < at + 2) {
    return -1;
  }
  const int lengthFlags = static_cast<unsigned char>(p[at]);
  at += 2;  // length type flags, property flags
  // Skips three optional fields of 0, 1, 2 or 4 bytes. Flags 0x10 mean sizes 0, 0 and 2, putting
  // the send time at offset 7.
  at += FieldSize(lengthFlags >> 5) + FieldSize(lengthFlags >> 1) + FieldSize(lengthFlags >> 3);
  if (p.size() < at + 4) {
    return -1;
  }
  return qint64(Le(p, at, 4));
}

}  // namespace tw
