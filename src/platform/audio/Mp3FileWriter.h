#pragma once

#include <QString>
#include <memory>

#include "platform/Result.h"

namespace tw {

// Writes PCM to an MP3 file with LAME at a constant bitrate, with an ID3v2 tag (when any text
// is given) ahead of the audio and LAME's Info frame, which carries the encoder delay and
// padding so that players trim them. One file per writer; not thread-safe (one thread uses it).
class Mp3FileWriter {
 public:
  struct Tags {
    QString title;
    QString artist;
    QString album;
    QString year;
    QString comment;
  };

  struct Options {
    // Off: every frame holds its own audio (main_data_begin 0), so each frame decodes alone.
    bool bitReservoir = true;
    // LAME's quality of the psychoacoustic search, 0 (best) to 9; -1 keeps LAME's default.
    int quality = -1;
    // The file must not exist yet: Open fails rather than replace it.
    bool newFileOnly = false;
  };

  Mp3FileWriter();
  ~Mp3FileWriter();
  Mp3FileWriter(const Mp3FileWriter&) = delete;
  Mp3FileWriter& operator=(const Mp3FileWriter&) = delete;

  // kbps 32..320; channels 1 or 2; sampleRate one that SampleRateFor(sampleRate, kbps) keeps.
  // Strict ISO mode is off (LAME may make a frame a little larger than ISO allows).
  Result Open(const QString& path, int sampleRate, int channels, int kbps, const Tags& tags,
              const Options& options);
  // Interleaved float samples in -1..1, frames per channel.
  Result Write(const float* interleaved, int frames);
  // Flushes the encoder, fills in the Info frame and closes the file; the file is complete
  // only after this.
  Result Close();

  // The sample rate to give the encoder for audio of `sampleRate` at `kbps`: the rate itself
  // when an MP3 at that bitrate can carry it, else the nearest rate that can (the audio is
  // then resampled before it reaches the writer).
  static int SampleRateFor(int sampleRate, int kbps);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tw
