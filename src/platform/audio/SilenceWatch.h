#pragma once

#include <atomic>
#include <cstddef>

namespace tw {

// How long the broadcast mix has stayed below -50 dBFS (its peak): it tells each time the
// quiet run reaches the limit, and the count then starts over, so lasting dead air is told
// once per limit and not once per block.
//
// Thread contract: Feed and Reset on the audio engine thread; SetSeconds from any thread.
class SilenceWatch {
 public:
  static constexpr float kSilence = 0.0031622777f;  // -50 dBFS

  // 0 (the start value) watches nothing.
  void SetSeconds(int seconds) { seconds_ = seconds < 0 ? 0 : seconds; }
  void Reset() { quiet_ = 0; }
  // One block of the mix, `frames` frames of `count` samples. counting false (the microphone
  // is in the mix) ends the run. True when the run has just reached the limit.
  bool Feed(const float* samples, size_t count, int frames, int sampleRate, bool counting);

 private:
  std::atomic<int> seconds_{0};
  long long quiet_ = 0;  // frames
};

}  // namespace tw
