#pragma once

#include <QString>
#include <vector>

#include "platform/audio/AudioFormat.h"

namespace tw {

// Reads a plain WAV file of 16-bit PCM, mono or stereo, straight from the file into
// interleaved float frames: the same samples the general decoder gives for it, without its
// demuxer, codec and converter between the file and the caller. Any other file is left to
// the general decoder.
//
// Thread contract: one thread at a time (the conversion worker's). Read blocks only on the
// file system.
class PcmWavReader {
 public:
  PcmWavReader() = default;
  ~PcmWavReader();
  PcmWavReader(const PcmWavReader&) = delete;
  PcmWavReader& operator=(const PcmWavReader&) = delete;

  // Opens path when it is such a file, with its data's length stated in its header; false,
  // with nothing open, for anything else (another sample format, a header this reader does
  // not take, a file that cannot be opened).
  bool Open(const QString& path);

  AudioFormat Format() const { return format_; }
  // The length of the data, in seconds.
  double DurationSeconds() const;

  // Writes up to `frames` frames to out; returns how many, 0 at the end of the data. A part
  // of a frame at the end is left out, as the general decoder leaves it.
  int Read(float* out, int frames);

  // A read that failed, as the general decoder reports it; empty while the file reads
  // cleanly. Data cut short of its stated length reads as far as it goes, as there.
  const QString& Damage() const { return damage_; }

 private:
  bool ReadHeader();

  int fd_ = -1;
  AudioFormat format_;
  long long statedFrames_ = 0;
  long long framesLeft_ = 0;          // of the stated data
  std::vector<unsigned char> bytes_;  // one read's raw samples
  size_t carry_ = 0;                  // bytes of a frame split across two reads
  bool ended_ = false;
  QString damage_;
};

}  // namespace tw
