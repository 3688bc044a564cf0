#pragma once

#include <optional>
#include <vector>

#include "platform/audio/AudioFormat.h"

namespace tw {

// One Windows Media Audio format the encoder offers for a channel count and sample rate.
struct WmaFormat {
  int bitsPerSecond = 0;
  bool vbr = false;  // a quality-based format (vbrQuality 0..100)
  int vbrQuality = 0;
  bool lossless = false;

  bool operator==(const WmaFormat&) const = default;
};

// What the operator asks of the encoder when the stream starts.
struct EncoderChoice {
  int desiredBitrate = 64;  // below 1000 it counts in kbit/s
  bool vbr = false;
  int vbrQuality = 0;
  bool lossless = false;
};

// The formats our encoder (FFmpeg's wmav2: mono or stereo, up to 48 kHz, 24 kbit/s and up,
// constant bitrate only) offers, and the choice among them.
//
// wmav2 has no quality mode, so each quality format is encoded at the constant bitrate that
// stands for it; and no encoder of ours writes lossless Windows Media Audio, so no lossless
// format is offered and asking for one finds none. Pure functions, any thread.
class WmaFormatTable {
 public:
  static std::vector<WmaFormat> Offered(AudioFormat format);

  // The desired bitrate in bit/s: a value below 1000 is taken as kbit/s.
  static int DesiredBitsPerSecond(int desired);

  // Among the offered formats of the kind asked for (lossless, else quality, else constant
  // bitrate), the one nearest the desired quality or bitrate; the lower one on a tie.
  // None when no offered format fits.
  static std::optional<WmaFormat> Choose(AudioFormat format, const EncoderChoice& choice);
};

}  // namespace tw
