/*
 * Steps from frame header to frame header, computing each length from the header's own fields, and
 * tallies bitrates and bit reservoir use. The walk stops at the first header it cannot follow.
 */
#include "support/Mp3Frames.h"

namespace tw::test {
namespace {

constexpr int kMpeg1Kbps[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kMpeg2Kbps[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kMpeg1Rates[4] = {44100, 48000, 32000, 0};

qsizetype SkipId3v2(const QByteArray& f) {
  if (f.size() < 10 || !f.startsWith("ID3")) {
    return 0;
  }
  const auto b = [&](int i) { return qsizetype(uchar(f[i]) & 0x7f); };
  // The tag size holds 7 bits per byte: bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so audio starts
  // at 267 without a footer.
  const qsizetype size = (b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9);
  const bool footer = (uchar(f[5]) & 0x10) != 0;
  return 10 + size + (footer ? 10 : 0);
}

}  // namespace

Mp3Frames WalkMp3Frames(const QByteArray& f) {
  Mp3Frames out;
  qsizetype at = SkipId3v2(f);
  while (at + 4 <= f.size()) {
    const quint32 h = (quint32(uchar(f[at])) << 24) | (quint32(uchar(f[at + 1])) << 16) |
                      (quint32(uchar(f[at + 2])) << 8) | quint32(uchar(f[at + 3]));
    const int version = int((h >> 19) & 3);  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layer = int((h >> 17) & 3);    // 1 Layer III
    const int bitrate = int((h >> 12) & 15);
    const int rateIndex = int((h >> 10) & 3);
    // Rate index 3 must be refused here, as its table entry of 0 would become a divisor below.
    if ((h >> 21) != 0x7ff || version == 1 || layer != 1 || rateIndex == 3) {
      out.broken = true;
      return out;
    }
    const bool mpeg1 = version == 3;
    const int kbps = mpeg1 ? kMpeg1Kbps[bitrate] : kMpeg2Kbps[bitrate];
    // MPEG-2 halves the MPEG-1 rate and MPEG-2.5 quarters it: 44100, 22050, 11025.
    const int rate = kMpeg1Rates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    if (kbps == 0) {
      out.broken = true;
      return out;
    }
    const int padding = int((h >> 9) & 1);
    // The division rounds down: MPEG-1 at 128 kbps and 44100 Hz gives 417 bytes, or 418 with
    // padding.
    const qsizetype length = (mpeg1 ? 144 : 72) * kbps * 1000 / rate + padding;
    // A protection bit of 0 means a 2-byte CRC sits before the side information.
    const qsizetype side = at + 4 + (((h >> 16) & 1) == 0 ? 2 : 0);
    if (side + 2 > f.size()) {
      out.broken = true;
      return out;
    }
    // main_data_begin: the first 9 bits of the side information (8 in MPEG-2 and 2.5).
    const int first = (int(uchar(f[side])) << 8) | int(uchar(f[side + 1]));
    const int mainDataBegin = mpeg1 ? first >> 7 : first >> 8;
    ++out.frames;
    out.kbps.insert(kbps);
    if (mainDataBegin != 0) {
      ++out.withReservoir;
    }
    at += length;
  }
  // A last frame cut short, or one to three stray bytes after it, also counts as broken.
  out.broken = out.broken || at != f.size();
  return out;
}

}  // namespace tw::test
