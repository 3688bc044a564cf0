#pragma once

#include <atomic>
#include <cstddef>

namespace tw {

// The two-input mixer: input 1 the microphone, input 2 the playlist. Each output sample is
// (microphone × volume1 / 65535 + music × volume2 / 65535) / 2. It neither resamples nor
// converts channels: both inputs arrive in the output's format.
//
// Thread contract: Mix runs on the audio engine thread; the volumes may be set from any
// thread at any time (they take effect at the next block).
class RealTimeMixer {
 public:
  static constexpr int kFullVolume = 65535;
  // The final halving in decibels: a music input at full volume leaves the mix this much
  // lower, the headroom that keeps the microphone on top of full-scale music from clipping.
  static constexpr double kInputShareDb = 6.0206;

  void SetVolume1(int v) { volume1_ = Clamp(v); }
  void SetVolume2(int v) { volume2_ = Clamp(v); }
  int Volume1() const { return volume1_; }
  int Volume2() const { return volume2_; }

  void Mix(const float* mic, const float* music, float* out, size_t samples) const;

 private:
  static int Clamp(int v) { return v < 0 ? 0 : (v > kFullVolume ? kFullVolume : v); }

  std::atomic<int> volume1_{kFullVolume};
  std::atomic<int> volume2_{kFullVolume};
};

}  // namespace tw
