#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/EncodedStreamSink.h"
#include "platform/audio/SpscRing.h"
#include "platform/audio/StreamEncoder.h"
#include "platform/system/WorkerThread.h"

namespace tw {

// One more encoding of the broadcast's mix (MP3 at one or two bitrates, AAC, Ogg Opus): the
// same samples the Windows Media encoder gets (music and microphone after the volumes), encoded
// by the codec its factory makes at a bitrate of its own and handed to every attached
// EncodedStreamSink. It encodes only while some attached sink wants the stream
// (EncodedStreamSink::Wanted); otherwise the engine does not even copy the samples to it.
//
// The engine never waits for it: the engine thread pushes each block into a lock-free ring of
// kRingSeconds, and a thread of this class drains it (converting to the codec's format,
// encoding, calling the sinks). A ring that fills up (the encoder thread starved) keeps what
// fits; the rest is counted in OverrunFrames, never waited out.
//
// The attach point for consumers (the Icecast source, the radio port's listeners):
// Attach(sink) / Detach(sink), from any thread but the encoder's own. The sinks' calls then
// come on the encoder thread, as EncodedStreamSink says.
//
// Thread contract:
// - Begin, Push and End: the audio engine thread only, in that order for each run. Push never
//   blocks; Begin starts the encoder thread and End flushes and joins it (a few milliseconds).
// - Attach, Detach, SetTitle, SetSettings and the getters: any thread other than the encoder
//   thread (in the station: the main thread). Detach waits for a sink call under way to end
//   (sinks never block, so this is short); after it returns the sink gets no further call.
class EncodedStream {
 public:
  struct Settings {
    int kbps = 128;
    int sampleRate = 44100;
    int channels = 2;
  };
  // How much audio the ring holds for the encoder thread: far more than one pass needs, so
  // only a stalled thread overruns it.
  static constexpr int kRingSeconds = 2;

  using EncoderFactory = std::function<std::unique_ptr<StreamEncoder>()>;

  // Without a factory: MP3. threadName: the encoder thread's, as tools show it.
  explicit EncodedStream(EncoderFactory factory = {}, const char* threadName = "tw-mp3");
  ~EncodedStream();
  EncodedStream(const EncodedStream&) = delete;
  EncodedStream& operator=(const EncodedStream&) = delete;

  // A change while the encoder runs renews it at once, between two units of the stream: the
  // old encoder's last units go out, and the new one goes on from the next sample. The sinks
  // see one stream (no EndStream, no StartStream), so a listener stays on; a format whose
  // parts have heads begins a new part, with its head, for the new encoder.
  void SetSettings(const Settings& settings);
  Settings CurrentSettings() const;
  void Attach(EncodedStreamSink& sink);
  void Detach(EncodedStreamSink& sink);
  // The title of the track now on air ("Artist - Title"); the sinks get it at once and every
  // sink that starts later gets it first.
  void SetTitle(const QString& title);

  // Whether the encoder runs now.
  bool Encoding() const { return wanted_.load(std::memory_order_relaxed); }
  // Frames of the mix that did not fit the ring (the encoder thread fell behind).
  long long OverrunFrames() const { return overrun_.load(std::memory_order_relaxed); }
  // Units (frames, pages) handed to the sinks since construction.
  long long EncodedFrames() const { return encoded_.load(std::memory_order_relaxed); }

  // Engine thread. waitForRoom is for tools that run the engine faster than real time: Push
  // then waits for the encoder instead of dropping what does not fit; a radio never waits.
  void Begin(AudioFormat format, bool waitForRoom = false);
  void Push(const float* interleaved, int frames);
  void End();

 private:
  struct Entry {
    EncodedStreamSink* sink;
    bool started;
  };
  struct Session;
  void Work();
  // With sinksMutex_ held: whether any sink wants the stream.
  bool AnyWanted() const;
  void Dispatch(Session& session, const QByteArray& frames);
  // A track begins on a format that carries its titles: the part's end, then its new head.
  void BeginPart(Session& session, const QString& title);
  void Stop(Session& session);
  // Every sink that started gets its EndStream.
  void EndSinks();
  // The encoder made and opened for the settings; false (told) when the codec refuses them.
  bool Open(Session& session);
  // The settings changed while the encoder ran: the old one's rest out, a new one in its place.
  bool Renew(Session& session);

  EncoderFactory factory_;
  const char* threadName_;
  mutable std::mutex settingsMutex_;
  Settings settings_;
  std::atomic<int> settingsSerial_{0};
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
