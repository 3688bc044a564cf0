#pragma once

#include <QByteArray>
#include <memory>

#include "platform/Result.h"

namespace tw {

// LAME at a constant bitrate for a live stream: no tag, no Info frame, only audio frames. The
// bytes it gives may end inside a frame (Mp3FrameSplitter cuts them). One thread uses it.
class Mp3Encoder {
 public:
  Mp3Encoder();
  ~Mp3Encoder();
  Mp3Encoder(const Mp3Encoder&) = delete;
  Mp3Encoder& operator=(const Mp3Encoder&) = delete;

  // kbps 32..320 as the sample rate takes it; channels 1 or 2.
  Result Open(int sampleRate, int channels, int kbps);
  // Interleaved float samples in -1..1; appends the encoded bytes to out.
  Result Encode(const float* interleaved, int frames, QByteArray& out);
  // The audio LAME still holds, as the stream ends.
  void Flush(QByteArray& out);
  bool IsOpen() const { return state_ != nullptr; }

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tw
