#pragma once

#include <chrono>

#include "platform/audio/PlaybackOutput.h"

namespace tw {

// The null device: takes frames at their playing speed by a monotonic clock and discards them,
// so a player on a machine without a sound card runs, and reports progress, as it would with
// one. One thread, as PlaybackOutput says.
class NullPlayback : public PlaybackOutput {
 public:
  Result Open(AudioFormat format) override;
  void Write(const float* frames, int count) override;
  void Close() override {}

 private:
  using Clock = std::chrono::steady_clock;
  AudioFormat format_;
  Clock::time_point start_;
  long long written_ = 0;  // frames since start_
};

}  // namespace tw
