#pragma once

#include <vector>

#include "platform/Result.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/AvHandles.h"

namespace tw {

// Converts interleaved float audio from one rate and channel count to another (FFmpeg's
// swresample: resampling, down- and upmixing by the default channel layouts). Passes the
// samples through untouched when the two formats are the same. One thread uses it.
class SampleConverter {
 public:
  Result Open(AudioFormat from, AudioFormat to);
  // Converts `frames` frames of `in`; out is replaced by the converted frames (interleaved).
  // Returns the number of frames in out.
  int Convert(const float* in, int frames, std::vector<float>& out);

 private:
  AudioFormat from_;
  AudioFormat to_;
  SwrPtr swr_;
};

}  // namespace tw
