#pragma once

#include <QString>
#include <memory>

#include "platform/Result.h"

namespace tw {

// Writes PCM to an MP3 file with LAME at a constant bitrate, with an ID3v2 tag written ahead
// of the audio. One file per writer; not thread-safe (one thread uses it).
class Mp3FileWriter {
 public:
  struct Tags {
    QString title;
    QString artist;
    QString album;
    QString year;
    QString comment;
  };

  Mp3FileWriter();
  ~Mp3FileWriter();
  Mp3FileWriter(const Mp3FileWriter&) = delete;
  Mp3FileWriter& operator=(const Mp3FileWriter&) = delete;

  // kbps 32..320; channels 1 or 2.
  Result Open(const QString& path, int sampleRate, int channels, int kbps, const Tags& tags);
  // Interleaved float samples in -1..1, frames per channel.
  Result Write(const float* interleaved, int frames);
  // Flushes the encoder and closes the file; the file is complete only after this.
  Result Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tw
