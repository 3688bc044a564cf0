#include "platform/audio/RealTimeMixer.h"

namespace tw {

void RealTimeMixer::Mix(const float* mic, const float* music, float* out, size_t samples) const {
  // Each gain carries the final halving; single precision is ample for 24-bit audio.
  const float g1 = float(volume1_.load()) / kFullVolume / 2;
  const float g2 = float(volume2_.load()) / kFullVolume / 2;
  for (size_t i = 0; i < samples; ++i) {
    out[i] = mic[i] * g1 + music[i] * g2;
  }
}

}  // namespace tw
