#pragma once

#include <memory>

#include "platform/audio/StreamEncoder.h"

namespace tw {

// AAC-LC for a live stream: FFmpeg's own AAC encoder at a bitrate, each access unit given a
// 7-byte ADTS header, so every unit stands alone and a listener may join at any of them.
class AacStreamEncoder : public StreamEncoder {
 public:
  AacStreamEncoder();
  ~AacStreamEncoder() override;

  Result Open(int sampleRate, int channels, int kbps) override;
  Result Encode(const float* interleaved, int frames, QByteArray& out) override;
  void Flush(QByteArray& out) override;

  // The ADTS header of an AAC-LC access unit of payloadBytes (no CRC).
  static QByteArray AdtsHeader(int sampleRate, int channels, int payloadBytes);

 private:
  struct State;
  Result SendFrame(bool last, QByteArray& out);
  void Receive(QByteArray& out);
  std::unique_ptr<State> state_;
};

}  // namespace tw
