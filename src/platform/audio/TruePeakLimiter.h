#pragma once

#include <cstddef>
#include <vector>

#include "platform/audio/AudioFormat.h"

namespace tw {

// A look-ahead limiter that holds the true peak (the peak between the samples too, estimated
// by 4x oversampling) of interleaved float frames at or below a ceiling. The gain falls before
// a peak arrives, over kAttackFrames, is held for as long as the peak is in reach of the
// interpolation, and recovers with a 50 ms release; all channels share it, so the stereo
// image stays. The frames come out kDelayFrames later than they went in (the look-ahead);
// a signal under the ceiling passes at unity gain.
//
// One thread at a time (the audio engine's).
class TruePeakLimiter {
 public:
  static constexpr int kAttackFrames = 64;
  // Frames on each side of an oversampled point (InterSamplePeak::kHalfTaps).
  static constexpr int kHalfTaps = 8;
  static constexpr int kHoldFrames = kAttackFrames + 2 * kHalfTaps;
  static constexpr int kDelayFrames = 2 * kHalfTaps + kAttackFrames - 1;

  // Starts afresh for this format (the delay line filled with silence).
  void Begin(AudioFormat format, double ceilingDb);
  bool Begun() const { return channels_ > 0; }
  // Limits `frames` frames in place.
  void Process(float* interleaved, int frames);

 private:
  // No gain below unity anywhere in the envelope or its average.
  bool Idle() const;
  // The gain the frame at the centre of the history asks for.
  float Needed() const;
  // The held and released gain after this needed one.
  float Hold(float needed);

  int channels_ = 0;
  float ceiling_ = 1;
  float release_ = 0;
  // The last 2 * kHalfTaps input frames, oldest first (interleaved).
  std::vector<float> history_;
  // Sliding minimum of the needed gains over kHoldFrames: a ring of candidates.
  struct Candidate {
    long long at;
    float gain;
  };
  std::vector<Candidate> minRing_;
  std::size_t minHead_ = 0, minSize_ = 0;
  long long pushed_ = 0;
  float envelope_ = 1;
  // Moving average of the envelope over kAttackFrames.
  std::vector<float> average_;
  std::size_t averageAt_ = 0;
  double averageSum_ = 0;
  // The delay line (interleaved), kDelayFrames long.
  std::vector<float> delay_;
  std::size_t delayAt_ = 0;
};

}  // namespace tw
