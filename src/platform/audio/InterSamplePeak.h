#pragma once

namespace tw {

// The true peak around one sample by 4x oversampling: the sample and the three points a
// quarter, a half and three quarters of the way to the next, each interpolated by a
// Hann-windowed sinc of kTaps frames. Shared by the limiter and the true-peak meter.
class InterSamplePeak {
 public:
  static constexpr int kHalfTaps = 8;
  static constexpr int kTaps = 2 * kHalfTaps;

  // The largest absolute value among the sample at frame kHalfTaps - 1 of `frames` (kTaps
  // interleaved frames) and the points after it, over all channels.
  static float Around(const float* frames, int channels);
  // The same for `count` (at most kRun) windows one frame apart: the largest of them. Sums the
  // windows side by side, which the compiler turns into vector arithmetic.
  static constexpr int kRun = 16;
  static float AroundRun(const float* frames, int channels, int count);
  // The most an interpolated point can exceed the largest sample of its frames: a stretch
  // whose samples stay below peak / Gain() holds no true peak above peak.
  static float Gain();
};

}  // namespace tw
