/*
 * Lists the formats for a channel count and sample rate from fixed tables, and picks one of them.
 * Offered puts constant bitrates first, then quality formats; Choose filters that list by kind and
 * keeps the nearest. Sample rates must match a row exactly: 24000 Hz has none, so it gives an
 * empty list and no choice.
 */
#include "platform/audio/WmaFormatTable.h"

#include <cstdlib>

namespace tw {
namespace {

struct RateRow {
  int sampleRate;
  std::vector<int> stereoKbps;
  std::vector<int> monoKbps;
};

// Constant bitrates per sample rate. 24 kbit/s is the least wmav2 encodes; the ceilings keep
// a coded frame well below the codec's superframe limit at the low rates.
const std::vector<RateRow>& Rows() {
  static const std::vector<RateRow> rows = {
      {8000, {24, 32}, {24, 32}},
      {11025, {24, 32, 48}, {24, 32}},
      {16000, {24, 32, 48, 64}, {24, 32, 48}},
      {22050, {32, 48, 64, 80}, {24, 32, 48, 64}},
      {32000, {32, 48, 64, 80, 96, 128}, {32, 48, 64, 80}},
      {44100, {32, 48, 64, 80, 96, 128, 160, 192, 256, 320}, {32, 48, 64, 80, 96, 128, 160, 192}},
      {48000, {32, 48, 64, 80, 96, 128, 160, 192, 256, 320}, {32, 48, 64, 80, 96, 128, 160, 192}},
  };
  return rows;
}

struct QualityStep {
  int quality;
  int stereoKbps;
  int monoKbps;
};

// The quality formats, offered at 32 kHz and above, with the bitrate each is encoded at.
constexpr QualityStep kQualities[] = {
    {10, 48, 32}, {25, 64, 48}, {50, 96, 64}, {75, 128, 96}, {90, 192, 128}, {98, 256, 160},
};
constexpr int kMinQualityRate = 32000;

}  // namespace

std::vector<WmaFormat> WmaFormatTable::Offered(AudioFormat format) {
  std::vector<WmaFormat> offered;
  if (format.channels != 1 && format.channels != 2) {
    return offered;
  }
  const bool mono = format.channels == 1;
  for (const RateRow& row : Rows()) {
    if (row.sampleRate != format.sampleRate) {
      continue;
    }
    for (int kbps : mono ? row.monoKbps : row.stereoKbps) {
      offered.push_back({kbps * 1000, false, 0, false});
    }
    // For example, quality 75 at 44100 Hz is offered at 128000 bit/s in stereo and 96000 in mono.
    if (format.sampleRate >= kMinQualityRate) {
      for (const QualityStep& q : kQualities) {
        offered.push_back({(mono ? q.monoKbps : q.stereoKbps) * 1000, true, q.quality, false});
      }
    }
  }
  return offered;
}

// So 64 gives 64000 and 999 gives 999000, but 1000 is already bit/s and stays 1000.
int WmaFormatTable::DesiredBitsPerSecond(int desired) {
  return desired < 1000 ? desired * 1000 : desired;
}

std::optional<WmaFormat> WmaFormatTable::Choose(AudioFormat format, const EncoderChoice& choice) {
  std::optional<WmaFormat> best;
  long long bestDistance = 0;
  const int desired = DesiredBitsPerSecond(choice.desiredBitrate);
  for (const WmaFormat& f : Offered(format)) {
    // A lossless request ignores the vbr flag.
    if (f.lossless != choice.lossless || (!choice.lossless && f.vbr != choice.vbr)) {
      continue;
    }
    const long long distance = choice.vbr && !choice.lossless
                                   ? std::llabs(f.vbrQuality - choice.vbrQuality)
                                   : std::llabs(static_cast<long long>(f.bitsPerSecond) - desired);
    // The strict comparison keeps the earlier format on a tie, which is the lower one because the
    // tables ascend: 56 kbit/s at 44100 Hz lies 8000 from both 48000 and 64000 and gives 48000.
    // Rows added to the tables must keep that order.
    if (!best || distance < bestDistance) {
      best = f;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace tw
