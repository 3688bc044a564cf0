#pragma once

#include <cstddef>

namespace tw {

// The level of a block of samples on the meters' 0..100 scale: the block's peak in
// decibels, -60 dB (and below) at 0 and full scale at 100. Pure function of its input.
class LevelMeter {
 public:
  static constexpr double kFloorDb = -60.0;

  static int Level(const float* samples, size_t count);
  // The same scale for a peak already in decibels (a decoder's own measure).
  static int FromPeakDb(double db);
};

}  // namespace tw
