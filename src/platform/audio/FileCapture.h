#pragma once

#include <QString>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/CaptureSource.h"

namespace tw {

// A test microphone: the frames of an audio file (converted to the opened format), then
// silence. Same thread contract as its base.
class FileCapture : public CaptureSource {
 public:
  explicit FileCapture(QString path) : path_(std::move(path)) {}

  Result Open(AudioFormat format) override;
  void Read(float* out, int frames) override;
  void Close() override { decoder_.Close(); }

 private:
  QString path_;
  AudioDecoder decoder_;
  AudioFormat format_;
};

}  // namespace tw
