/*
 * Keeps unconsumed bytes in rest_ between calls and walks them by the length worked out from each
 * four-byte header, copying out a frame once all its bytes are there. An unusable header moves the
 * scan on by one byte, so the stream realigns itself.
 */
#include "platform/audio/Mp3FrameSplitter.h"

namespace tw {
namespace {

// kbit/s by bitrate index, Layer III: MPEG-1, then MPEG-2 and 2.5.
constexpr int kKbpsV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kKbpsV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kRatesV1[3] = {44100, 48000, 32000};

}  // namespace

int Mp3FrameSplitter::FrameLength(const unsigned char* h) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) {
    return 0;
  }
  const int version = (h[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
  const int layer = (h[1] >> 1) & 3;    // 1: Layer III
  const int bitrateIndex = h[2] >> 4;
  const int rateIndex = (h[2] >> 2) & 3;
  const int padding = (h[2] >> 1) & 1;
  if (version == 1 || layer != 1 || rateIndex == 3) {
    return 0;
  }
  const bool v1 = version == 3;
  const int kbps = v1 ? kKbpsV1[bitrateIndex] : kKbpsV2[bitrateIndex];
  if (kbps == 0) {
    return 0;  // free format or a bad index: not made by our encoder
  }
  const int rate = kRatesV1[rateIndex] >> (v1 ? 0 : version == 2 ? 1 : 2);
  // Integer division drops the fraction: MPEG-1 at 128 kbit/s and 44100 Hz gives 18432000 / 44100
  // = 417 bytes, or 418 with padding.
  return (v1 ? 144000 : 72000) * kbps / rate + padding;
}

QByteArray Mp3FrameSplitter::Push(const QByteArray& bytes) {
  rest_.append(bytes);
  const auto* data = reinterpret_cast<const unsigned char*>(rest_.constData());
  const qsizetype size = rest_.size();
  qsizetype at = 0;
  qsizetype wholeEnd = 0;
  QByteArray out;
  lastCount_ = 0;
  while (at + 4 <= size) {
    const int length = FrameLength(data + at);
    if (length == 0) {
      ++at;  // resynchronise at the next header
      wholeEnd = at;
      continue;
    }
    if (at + length > size) {
      break;
    }
    out.append(rest_.constData() + at, length);
    ++lastCount_;
    at += length;
    wholeEnd = at;
  }
  // Skipped bytes go too; an unfinished frame, or up to three bytes too short for a header, waits.
  rest_.remove(0, wholeEnd);
  return out;
}

}  // namespace tw
