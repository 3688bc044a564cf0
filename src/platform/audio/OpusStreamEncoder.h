#pragma once

#include <memory>

#include "platform/audio/StreamEncoder.h"

namespace tw {

// Ogg Opus for a live stream (libopus, libogg): 20 ms packets at a bitrate, in whole Ogg pages.
// Each track is a logical stream of its own (a chained Ogg stream, as players expect of a radio):
// BeginPart ends the one under way with its last page and starts the next with its head, the
// identification header and a comment header whose TITLE is the track. The encoder runs on
// across parts, so no sample is lost between two tracks.
class OpusStreamEncoder : public StreamEncoder {
 public:
  // Opus always decodes at 48 kHz; the mix is resampled to it.
  static constexpr int kRate = 48000;
  // The longest title carried in a comment header, in UTF-8 bytes.
  static constexpr int kMaxTitleBytes = 1024;

  OpusStreamEncoder();
  ~OpusStreamEncoder() override;

  int InputRate(int asked) const override {
    Q_UNUSED(asked);
    return kRate;
  }
  Result Open(int sampleRate, int channels, int kbps) override;
  Result Encode(const float* interleaved, int frames, QByteArray& out) override;
  void Flush(QByteArray& out) override;
  QByteArray BeginPart(const QString& title, QByteArray& out) override;

 private:
  struct State;
  // Ends the logical stream under way: its held packet as the last, every page out.
  void EndPart(QByteArray& out);
  Result EncodeFrame(const float* pcm, QByteArray& out);
  std::unique_ptr<State> state_;
};

}  // namespace tw
