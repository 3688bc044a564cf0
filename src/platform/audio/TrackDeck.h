#pragma once

#include <QString>
#include <vector>

#include "platform/Result.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/TrackGain.h"

namespace tw {

// One open track of the playlist source: its row, its decoder and, when the source
// crossfades, a look-ahead of decoded sound with the silence at either end cut off, so the
// source knows where the sound ends before it gets there.
//
// - Opened without a look-ahead (0), Read is the decoder's own, frame for frame.
// - With one, leading frames below -50 dBFS are dropped, and so are the trailing ones once the
//   file has ended; a quiet stretch longer than kMaxSilenceSeconds is kept as part of the
//   track (a pause inside it, or an intro the dead-air guard deals with), which also bounds
//   what the look-ahead holds.
//
// Read gives the frames at the track's loudness gain (the silence is judged before it).
//
// Thread contract: one thread at a time (the audio engine's while it plays); Gain().AppliedDb()
// from any thread.
class TrackDeck {
 public:
  static constexpr float kSilence = 0.0031622777f;  // -50 dBFS
  static constexpr int kMaxSilenceSeconds = 10;

  // lookaheadSeconds: sound to keep decoded beyond what has been read; 0 for none.
  Result Open(int row, const QString& path, OutputChannels channels, AudioFormat target,
              int lookaheadSeconds);
  void Close();
  bool IsOpen() const { return open_; }
  int Row() const { return row_; }
  const QString& Path() const { return path_; }
  AudioFormat Format() const { return decoder_.Format(); }
  bool Trimmed() const { return lookahead_ > 0; }
  TrackGain& Gain() { return gain_; }
  const TrackGain& Gain() const { return gain_; }
  // Trimmed: the look-ahead in frames.
  long long Lookahead() const { return lookahead_; }

  // Up to `frames` frames; fewer only at the end of the sound.
  int Read(float* out, int frames);
  // Trimmed: decodes until the look-ahead is full or the file has ended.
  void Fill() { Fill(lookahead_); }
  // Trimmed: whether the decoder has reached the file's end; Ahead() is then exact.
  bool Ended() const { return eof_; }
  // Trimmed: the frames of sound decoded and not yet read.
  long long Ahead() const;
  // Trimmed: the sound's length from its first loud frame; exact once Ended().
  long long Length() const { return given_ + Ahead(); }
  // Frames the file has given, silence included.
  long long Decoded() const { return decoded_; }

 private:
  void Fill(long long ahead);
  // Appends one chunk from the decoder; false at the file's end.
  bool Decode();
  long long Buffered() const;
  // Makes room for `samples` more after the buffered ones, growing the ring when it is full.
  void Reserve(size_t samples);

  AudioDecoder decoder_;
  TrackGain gain_;
  QString path_;
  int row_ = -1;
  int channels_ = 0;
  bool open_ = false;
  long long lookahead_ = 0;
  long long maxSilence_ = 0;  // frames
  // A ring of decoded samples, so neither reads nor the cut silence move what stays: size_
  // samples from head_, wrapping at the ring's end. Kept across tracks.
  std::vector<float> ring_;
  size_t head_ = 0;
  size_t size_ = 0;
  long long tailSilent_ = 0;  // frames at the buffer's end below the threshold
  long long skipped_ = 0;     // leading silent frames dropped
  bool sounding_ = false;     // the first loud frame has been met
  bool eof_ = false;
  long long decoded_ = 0;
  long long given_ = 0;
};

}  // namespace tw
