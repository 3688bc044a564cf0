#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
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

// A playback device that records what is heard into a recording (the player's volume and
// pause applied), paced as the null device is or as fast as the player writes.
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
  std::vector<float> scratch_;
};

// A sound card as the player meets it: Write fills a buffer of `bufferFrames` (waiting while
// it is full), and a clock of its own plays it 10 ms at a time, applying the volume and the
// pause at that moment, into the recording. So what a player leaves in the buffer shows as
// sound heard late.
class BufferedPlayback : public PlaybackOutput {
 public:
  BufferedPlayback(std::shared_ptr<PlaybackRecording> recording, int bufferFrames);
  ~BufferedPlayback() override;

  Result Open(AudioFormat format) override;
  void Write(const float* frames, int count) override;
  void Close() override;

  static BuiltInPlayer::OutputFactory Factory(std::shared_ptr<PlaybackRecording> recording,
                                              int bufferFrames);

 private:
  void PlayOut();

  std::shared_ptr<PlaybackRecording> recording_;
  size_t capacity_;
  AudioFormat format_;
  std::mutex mutex_;
  std::condition_variable room_;
  std::deque<float> buffer_;  // guarded by mutex_
  bool closing_ = false;      // guarded by mutex_
  std::thread clock_;
};

}  // namespace tw::test
