#pragma once

#include <atomic>
#include <memory>

#include "platform/Result.h"
#include "platform/audio/AudioFormat.h"

namespace tw {

// What a device applies at the moment it plays, so a volume change or a pause reaches the
// listener with the device's next period, not after the frames buffered ahead of it; and how
// far the device has played, so meters and clocks follow what is heard. Any thread.
struct PlayoutControl {
  std::atomic<float> gain{1.0f};
  std::atomic<bool> paused{false};
  std::atomic<long long> played{0};  // frames heard since Open
};

// Where a local player's sound goes: a sound device, the null device, or a test's recorder.
//
// Thread contract: the player's own thread attaches, opens, writes and closes; Write blocks
// until the device has room for the frames (that is what paces a player), but never longer
// than the frames' own playing time plus the device's buffer. The device applies the
// control's gain and pause as it plays and counts what it played.
class PlaybackOutput {
 public:
  virtual ~PlaybackOutput() = default;

  virtual Result Open(AudioFormat format) = 0;
  // Interleaved float frames in the opened format.
  virtual void Write(const float* frames, int count) = 0;
  // Gives back what the device holds and has not played yet (a stop that cuts at once).
  virtual void Close() = 0;

  // The control this device follows from now on (the player's; a device has its own until
  // then).
  void Attach(std::shared_ptr<PlayoutControl> control) { control_ = std::move(control); }

 protected:
  PlayoutControl& Control() { return *control_; }

 private:
  std::shared_ptr<PlayoutControl> control_ = std::make_shared<PlayoutControl>();
};

}  // namespace tw
