#include "platform/audio/SilenceWatch.h"

#include <cmath>

namespace tw {

bool SilenceWatch::Feed(const float* samples, size_t count, int frames, int sampleRate,
                        bool counting) {
  const int seconds = seconds_;
  if (seconds <= 0 || !counting) {
    quiet_ = 0;
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    if (std::fabs(samples[i]) >= kSilence) {
      quiet_ = 0;
      return false;
    }
  }
  quiet_ += frames;
  if (quiet_ < (long long)seconds * sampleRate) {
    return false;
  }
  quiet_ = 0;
  return true;
}

}  // namespace tw
