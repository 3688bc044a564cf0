#pragma once

#include <vector>

namespace tw {

// The true peak of a stream of interleaved float frames (InterSamplePeak's 4x oversampling).
// Only stretches that could hold a new highest peak are interpolated: one whose samples stay
// below the peak so far divided by InterSamplePeak::Gain() cannot, and in music most do, so
// the measure costs little more than the sample peak. One thread at a time.
class TruePeakMeter {
 public:
  explicit TruePeakMeter(int channels);

  void Add(const float* interleaved, int frames);
  // The highest peak so far in dB (-inf for silence).
  double PeakDb() const;

 private:
  int channels_;
  float best_ = 0;
  // The last kTaps - 1 frames, then the block being measured (interleaved).
  std::vector<float> work_;
};

}  // namespace tw
