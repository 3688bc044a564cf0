#pragma once

#include "platform/Result.h"
#include "platform/audio/AudioFormat.h"

namespace tw {

// The microphone input of the mixer, behind which sit a real device, the null device
// (silence) and test devices.
//
// Thread contract: Open, Read and Close are called by the audio engine thread. Read never
// blocks: it delivers what was captured and silence for the rest.
class CaptureSource {
 public:
  virtual ~CaptureSource() = default;

  virtual Result Open(AudioFormat format) = 0;
  // Fills exactly `frames` frames of the opened format.
  virtual void Read(float* out, int frames) = 0;
  virtual void Close() = 0;
};

}  // namespace tw
