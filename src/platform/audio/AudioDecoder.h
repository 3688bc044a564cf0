#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Result.h"
#include "platform/audio/AudioFormat.h"

namespace tw {

struct AvInterrupt;

// Decodes one audio file of any format FFmpeg reads into interleaved float frames, converted
// to the format asked for (channel count and sample rate, libswresample). A file already in
// that rate and channel order goes without the converter, mostly straight into the caller's
// buffer.
//
// Thread contract: one thread at a time; the audio engine's thread while it plays, any thread
// in tools and tests. Read blocks only on the file system.
class AudioDecoder {
 public:
  AudioDecoder();
  ~AudioDecoder();
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;

  // Opens path. A target member of 0 keeps the file's own value: the file's sample rate, and
  // the channel count that `choice` gives for the file. A nonzero member converts to it.
  Result Open(const QString& path, OutputChannels choice, AudioFormat target = {},
              AudioContainer container = AudioContainer::Probe);
  // Opens a network stream (FFmpeg's URL form, such as mmsh://host:port/). Opening, and each
  // later read of the network, gives up after maxWait without data; a set `cancel` ends
  // either at once (Read then reports the end). `cancel` must outlive the decoder's use.
  Result OpenStream(const QString& url, OutputChannels choice, std::chrono::milliseconds maxWait,
                    const std::atomic<bool>* cancel);
  // Reads the bytes a function gives (a live source's buffer) as the container named (Probe:
  // found from the content). read(buffer, size) returns the bytes written, 0 at the end of
  // the input, or a negative number for a read that failed; it may block while it waits.
  using ByteReader = std::function<int(unsigned char* buffer, int size)>;
  Result OpenReader(ByteReader read, AudioContainer container, AudioFormat target);
  void Close();
  bool IsOpen() const;
  // The title the stream's own metadata gives (an Ogg stream's comments, an MP3 stream's tag:
  // "Artist - Title", or the title alone), when it has changed since the last call.
  bool TakeStreamTitle(QString* title);

  // The format Read delivers.
  AudioFormat Format() const { return out_; }
  // The container's duration in seconds (0 when unknown).
  double DurationSeconds() const { return duration_; }

  // Writes up to `frames` frames to out; returns how many, 0 at the end of the file.
  // Damaged packets are skipped, as a player would.
  int Read(float* out, int frames);

  // The first damage met so far: a packet that did not decode (not a PCM file's part of a
  // sample at its end), a read that failed, or (at the end) a file that ends well before the
  // length its header states. Empty while the file
  // reads cleanly. A player goes on regardless; a converter stops at it.
  const QString& Damage() const { return damage_; }

  // The channel count `choice` gives for a file of fileChannels channels.
  static int ChannelsFor(OutputChannels choice, int fileChannels);

 private:
  int Refill(float* to, int room);
  Result OpenInput(const QByteArray& location, const QString& shown, OutputChannels choice,
                   AudioFormat target, AudioContainer container,
                   std::unique_ptr<AvInterrupt> interrupt, ByteReader reader = {});
  void NoteDamage(const QString& what, int code);
  void CheckLength();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  AudioFormat out_;
  AudioFormat file_;
  double duration_ = 0;
  bool durationStated_ = false;  // duration_ comes from the header, not from the bitrate
  qint64 framesRead_ = 0;
  QString damage_;
  std::vector<float> pending_;  // converted frames not yet read
  size_t pendingPos_ = 0;       // in samples
  bool eof_ = false;
};

}  // namespace tw
