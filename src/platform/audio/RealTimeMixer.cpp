#include "platform/audio/RealTimeMixer.h"

namespace tw {

void RealTimeMixer::Mix(const float* mic, const float* music, float* out, size_t samples) const {
  const double g1 = double(volume1_.load()) / kFullVolume;
  const double g2 = double(volume2_.load()) / kFullVolume;
  for (size_t i = 0; i < samples; ++i) {
    out[i] = float((double(mic[i]) * g1 + double(music[i]) * g2) / 2.0);
  }
}

}  // namespace tw
