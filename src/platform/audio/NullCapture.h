#pragma once

#include "platform/audio/CaptureSource.h"

namespace tw {

// The capture device of a machine without one: silence. Same thread contract as its base.
class NullCapture : public CaptureSource {
 public:
  Result Open(AudioFormat format) override;
  void Read(float* out, int frames) override;
  void Close() override {}

 private:
  AudioFormat format_;
};

}  // namespace tw
