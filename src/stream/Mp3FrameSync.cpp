/*
 * Locates Layer III frames by decoding their 4-byte headers. FrameLength validates a header and
 * computes the frame's size; FindBoundary uses that size to jump to where the next header must be,
 * since a sync pattern alone can also occur inside audio data.
 */
#include "stream/Mp3FrameSync.h"

#include <QtGlobal>

namespace tw {

namespace {

constexpr int kMpeg1Kbps[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kMpeg2Kbps[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kMpeg1Rates[4] = {44100, 48000, 32000, 0};

// The casts to uchar keep bytes from 0x80 up from being sign-extended where char is signed.
quint32 HeaderAt(QByteArrayView data, qsizetype at) {
  return (quint32(uchar(data[at])) << 24) | (quint32(uchar(data[at + 1])) << 16) |
         (quint32(uchar(data[at + 2])) << 8) | quint32(uchar(data[at + 3]));
}

// Version, layer and sample-rate bits: what two frames of one stream share.
constexpr quint32 kStreamBits = (3u << 19) | (3u << 17) | (3u << 10);

}  // namespace

int Mp3FrameSync::FrameLength(QByteArrayView data, qsizetype at) {
  if (at < 0 || at + 4 > data.size()) {
    return 0;
  }
  const quint32 h = HeaderAt(data, at);
  const int version = int((h >> 19) & 3);  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
  const int layer = int((h >> 17) & 3);    // 1 Layer III
  const int bitrate = int((h >> 12) & 15);
  const int rateIndex = int((h >> 10) & 3);
  const int emphasis = int(h & 3);
  if ((h >> 21) != 0x7ff || version == 1 || layer != 1 || rateIndex == 3 || emphasis == 2) {
    return 0;
  }
  const bool mpeg1 = version == 3;
  const int kbps = mpeg1 ? kMpeg1Kbps[bitrate] : kMpeg2Kbps[bitrate];
  if (kbps == 0) {
    return 0;
  }
  // MPEG-2 halves the MPEG-1 rate and MPEG-2.5 quarters it: index 0 gives 44100, 22050 or 11025.
  const int rate = kMpeg1Rates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
  const int padding = int((h >> 9) & 1);
  // The division rounds down: MPEG-1 at 128 kbit/s and 44100 Hz gives 417 bytes, or 418 with
  // padding.
  return (mpeg1 ? 144 : 72) * kbps * 1000 / rate + padding;
}

qsizetype Mp3FrameSync::FindBoundary(QByteArrayView data, qsizetype from) {
  for (qsizetype at = qMax<qsizetype>(from, 0); at + 4 <= data.size(); ++at) {
    if (uchar(data[at]) != 0xff) {
      continue;
    }
    const int length = FrameLength(data, at);
    if (length == 0) {
      continue;
    }
    const qsizetype next = at + length;
    if (next == data.size()) {
      return at;
    }
    // FrameLength goes first: it returns 0 when fewer than 4 bytes remain at next, which keeps
    // HeaderAt within the data. Bitrate and padding are not compared, as they may change from
    // frame to frame.
    if (FrameLength(data, next) != 0 &&
        (HeaderAt(data, next) & kStreamBits) == (HeaderAt(data, at) & kStreamBits)) {
      return at;
    }
  }
  return -1;
}

}  // namespace tw
