#pragma once

#include "platform/Result.h"
#include "platform/audio/AudioFormat.h"

namespace tw {

// Where a local player's sound goes: a sound device, the null device, or a test's recorder.
//
// Thread contract: the player's own thread opens, writes and closes; Write blocks until the
// device has room for the frames (that is what paces a player), but never longer than the
// frames' own playing time plus the device's buffer.
class PlaybackOutput {
 public:
  virtual ~PlaybackOutput() = default;

  virtual Result Open(AudioFormat format) = 0;
  // Interleaved float frames in the opened format.
  virtual void Write(const float* frames, int count) = 0;
  // Gives back what the device holds and has not played yet (a stop that cuts at once).
  virtual void Close() = 0;
};

}  // namespace tw
