#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/BuiltInPlayer.h"
#include "platform/audio/NullPlayback.h"
#include "platform/audio/PlaybackOutput.h"

namespace tw::test {

// What a player sent to its device, kept for the test (thread-safe: the player writes, the
// test reads).
class PlaybackRecording {
 public:
  void Opened(AudioFormat format);
  void Append(const float* frames, int count);

  AudioFormat Format() const;
  int Opens() const;
  // One channel of everything written.
  std::vector<float> Channel(int channel) const;
  long long Frames() const;

 private:
  mutable std::mutex mutex_;
  AudioFormat format_;
  int opens_ = 0;
  std::vector<float> samples_;
};

// A playback device that records into a recording, paced as the null device is or as fast
// as the player writes.
class RecordingPlayback : public PlaybackOutput {
 public:
  RecordingPlayback(std::shared_ptr<PlaybackRecording> recording, bool paced);

  Result Open(AudioFormat format) override;
  void Write(const float* frames, int count) override;
  void Close() override {}

  // A player's factory of such devices, all recording into `recording`.
  static BuiltInPlayer::OutputFactory Factory(std::shared_ptr<PlaybackRecording> recording,
                                              bool paced);

 private:
  std::shared_ptr<PlaybackRecording> recording_;
  bool paced_;
  NullPlayback clock_;
};

}  // namespace tw::test
