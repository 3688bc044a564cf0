#include "platform/audio/LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tw {

int LevelMeter::Level(const float* samples, size_t count) {
  // The peak taken over the samples' bits without their signs: for floats of one sign the
  // bits order as the values do, and the integer maximum runs in vector registers where the
  // float one cannot. A NaN counts as silence, as a comparison with it would.
  constexpr uint32_t kMagnitude = 0x7fffffffu;
  constexpr uint32_t kInfinity = 0x7f800000u;
  uint32_t peakBits = 0;
  for (size_t i = 0; i < count; ++i) {
    uint32_t bits;
    std::memcpy(&bits, samples + i, sizeof bits);
    bits &= kMagnitude;
    peakBits = std::max(peakBits, bits > kInfinity ? 0u : bits);
  }
  float peak;
  std::memcpy(&peak, &peakBits, sizeof peak);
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
