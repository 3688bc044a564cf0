#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/SpscRing.h"
#include "platform/system/WorkerThread.h"

namespace tw {

// One live presenter's stream, from the bytes a source client sends to the sound the engine
// mixes: a bounded buffer of the encoded bytes, a decoder thread of its own (MP3, Ogg Vorbis
// or Opus, AAC) and a bounded ring of decoded frames in the engine's format.
//
// Nothing waits on the network: the stream server offers the bytes it read and keeps what does
// not fit in the socket (so a source that sends faster than real time is held there); the
// decoder thread waits for bytes and for room in the ring; the engine thread takes frames
// without waiting, silence where none are ready. A stream the decoder cannot read ends the
// source: Ended() turns true and Failure() tells why.
//
// Thread contract:
// - Offer, Room, EndInput: the stream server thread (the one producer).
// - Begin, Read, Ready: the audio engine thread (the one consumer).
// - Abort, Ended, Level, SilentSeconds, TakeTitle, Failure: any thread, never blocking long.
// The destructor aborts and joins the decoder thread (any thread but the decoder's).
class LiveSource {
 public:
  // Encoded bytes held for the decoder: 4 s of 128 kbit/s. Past it the server stops reading
  // the source's socket.
  static constexpr qsizetype kBufferBytes = 64 * 1024;
  // Until the engine begins decoding (the operator has not taken the source on air yet) the
  // oldest bytes give way to the newest, except the stream's first ones, which carry the
  // headers an Ogg decoder cannot start without; MP3 and AAC decoders find the next frame.
  static constexpr qsizetype kHeadBytes = 8 * 1024;
  // Decoded audio held for the engine, and the part of it the engine waits for before it
  // takes the air (a start without a stutter).
  static constexpr int kRingMs = 1000;
  static constexpr int kReadyMs = 150;
  // Below this a frame counts as silence (-50 dBFS).
  static constexpr float kSilence = 0.00316f;

  explicit LiveSource(AudioContainer container);
  ~LiveSource();
  LiveSource(const LiveSource&) = delete;
  LiveSource& operator=(const LiveSource&) = delete;

  // Stream server thread.
  qsizetype Room() const;
  // Copies what fits of the bytes; returns how many were taken.
  qsizetype Offer(const char* data, qsizetype size);
  // The source has closed: what is buffered still plays.
  void EndInput();

  // Engine thread: starts decoding to the engine's format (once; later calls do nothing).
  void Begin(AudioFormat format);
  // Any thread: whether Begin has been called.
  bool Begun() const;
  // Whether enough is decoded to go on air without a gap (or the source has already ended).
  bool Ready() const;
  // Fills out with `frames` frames: the decoded sound, silence where none is ready.
  void Read(float* out, int frames);

  // Any thread.
  void Abort();
  // The source is over: its input ended and all of it was played, or it failed, or aborted.
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  // The level of the last block read, 0..100 as the other meters show it.
  int Level() const { return level_.load(std::memory_order_relaxed); }
  // How long the sound read has been silent without a break.
  double SilentSeconds() const;
  // The title the stream's own metadata gives, when it changed since the last call.
  bool TakeTitle(QString* title);
  QString Failure() const;
  // Bytes taken from the source so far.
  qint64 BytesTaken() const { return taken_.load(std::memory_order_relaxed); }

 private:
  void Decode();
  // Decoder thread: blocks until bytes or the end; 0 at the end of the input.
  int ReadBytes(unsigned char* to, int size);
  void Fail(const QString& why);

  const AudioContainer container_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<char> bytes_;  // a ring of kBufferBytes
  qsizetype head_ = 0;       // next byte to read
  qsizetype size_ = 0;       // bytes held
  bool inputEnded_ = false;
  bool aborted_ = false;
  bool begun_ = false;
  QString failure_;
  QString title_;
  bool titleChanged_ = false;

  AudioFormat format_;
  std::unique_ptr<SpscRing<float>> ring_;
  WorkerThread thread_;  // last: joined before the state it uses goes
  std::atomic<bool> decodingDone_{false};
  std::atomic<bool> ended_{false};
  std::atomic<int> level_{0};
  std::atomic<long long> silentFrames_{0};
  std::atomic<qint64> taken_{0};
};

}  // namespace tw
