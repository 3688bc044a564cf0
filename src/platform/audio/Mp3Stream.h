#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/Mp3StreamSink.h"
#include "platform/audio/SpscRing.h"
#include "platform/system/WorkerThread.h"

namespace tw {

// The second encoding of the broadcast's mix: the same samples the Windows Media encoder gets
// (music and microphone after the volumes), encoded to MP3 at a bitrate of its own and handed
// to every attached Mp3StreamSink. It encodes only while some attached sink wants the stream
// (Mp3StreamSink::Wanted); otherwise the engine does not even copy the samples to it.
//
// The engine never waits for it: the engine thread pushes each block into a lock-free ring of
// kRingSeconds, and a thread of this class drains it (converting to the MP3 format, encoding,
// cutting whole frames, calling the sinks). A ring that fills up (the encoder thread starved)
// keeps what fits; the rest is counted in OverrunFrames, never waited out.
//
// The attach point for consumers (the Icecast source, the radio port's MP3 listeners):
// Attach(sink) / Detach(sink), from any thread but the encoder's own. The sinks' calls then
// come on the encoder thread, as Mp3StreamSink says.
//
// Thread contract:
// - Begin, Push and End: the audio engine thread only, in that order for each run. Push never
//   blocks; Begin starts the encoder thread and End flushes and joins it (a few milliseconds).
// - Attach, Detach, SetTitle, SetSettings and the getters: any thread other than the encoder
//   thread (in the station: the main thread). Detach waits for a sink call under way to end
//   (sinks never block, so this is short); after it returns the sink gets no further call.
class Mp3Stream {
 public:
  struct Settings {
    int kbps = 128;
    int sampleRate = 44100;
    int channels = 2;
  };
  // How much audio the ring holds for the encoder thread: far more than one pass needs, so
  // only a stalled thread overruns it.
  static constexpr int kRingSeconds = 2;

  Mp3Stream();
  ~Mp3Stream();
  Mp3Stream(const Mp3Stream&) = delete;
  Mp3Stream& operator=(const Mp3Stream&) = delete;

  // Taken at the next start of the encoder (a run's start, or the first consumer after none).
  void SetSettings(const Settings& settings);
  Settings CurrentSettings() const;
  void Attach(Mp3StreamSink& sink);
  void Detach(Mp3StreamSink& sink);
  // The title of the track now on air ("Artist - Title"); the sinks get it at once and every
  // sink that starts later gets it first.
  void SetTitle(const QString& title);

  // Whether the encoder runs now.
  bool Encoding() const { return wanted_.load(std::memory_order_relaxed); }
  // Frames of the mix that did not fit the ring (the encoder thread fell behind).
  long long OverrunFrames() const { return overrun_.load(std::memory_order_relaxed); }
  // MP3 frames handed to the sinks since construction.
  long long EncodedFrames() const { return encoded_.load(std::memory_order_relaxed); }

  // Engine thread. waitForRoom is for tools that run the engine faster than real time: Push
  // then waits for the encoder instead of dropping what does not fit; a radio never waits.
  void Begin(AudioFormat format, bool waitForRoom = false);
  void Push(const float* interleaved, int frames);
  void End();

 private:
  struct Entry {
    Mp3StreamSink* sink;
    bool started;
  };
  struct Session;
  void Work();
  // With sinksMutex_ held: whether any sink wants the stream.
  bool AnyWanted() const;
  void Dispatch(Session& session, const QByteArray& frames);
  void Stop(Session& session);

  mutable std::mutex settingsMutex_;
  Settings settings_;
  std::mutex sinksMutex_;  // held by the encoder thread while it calls the sinks
  std::vector<Entry> sinks_;
  mutable std::mutex titleMutex_;
  QString title_;
  std::atomic<int> titleSerial_{0};

  AudioFormat format_;  // of the run: set by Begin before the thread starts
  bool waitForRoom_ = false;
  std::unique_ptr<SpscRing<float>> ring_;
  WorkerThread thread_;
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  std::atomic<bool> ending_{false};
  std::atomic<bool> wanted_{false};
  std::atomic<long long> overrun_{0};
  std::atomic<long long> encoded_{0};
};

}  // namespace tw
