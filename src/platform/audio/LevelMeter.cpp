#include "platform/audio/LevelMeter.h"

#include <algorithm>
#include <cmath>

namespace tw {

int LevelMeter::Level(const float* samples, size_t count) {
  float peak = 0;
  for (size_t i = 0; i < count; ++i) {
    peak = std::max(peak, std::fabs(samples[i]));
  }
  if (peak <= 0) {
    return 0;
  }
  return FromPeakDb(20.0 * std::log10(double(peak)));
}

int LevelMeter::FromPeakDb(double db) {
  if (!std::isfinite(db)) {
    return db > 0 ? 100 : 0;
  }
  const double level = (db - kFloorDb) / -kFloorDb * 100.0;
  return int(std::lround(std::clamp(level, 0.0, 100.0)));
}

}  // namespace tw
