#pragma once

#include "platform/audio/Mp3Encoder.h"
#include "platform/audio/Mp3FrameSplitter.h"
#include "platform/audio/StreamEncoder.h"

namespace tw {

// MP3 for a live stream: LAME at a constant bitrate, its bytes cut into whole frames.
class Mp3StreamEncoder : public StreamEncoder {
 public:
  Result Open(int sampleRate, int channels, int kbps) override {
    splitter_ = Mp3FrameSplitter();
    return encoder_.Open(sampleRate, channels, kbps);
  }
  Result Encode(const float* interleaved, int frames, QByteArray& out) override;
  void Flush(QByteArray& out) override;

 private:
  Mp3Encoder encoder_;
  Mp3FrameSplitter splitter_;
  QByteArray bytes_;
};

}  // namespace tw
