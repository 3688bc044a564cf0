#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/Result.h"
#include "platform/audio/AsfStreamSink.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/CaptureSource.h"
#include "platform/audio/EncodedStreams.h"
#include "platform/audio/LoudnessTable.h"
#include "platform/audio/PlaylistSource.h"
#include "platform/audio/ProgramSwitch.h"
#include "platform/audio/RealTimeMixer.h"
#include "platform/audio/SilenceWatch.h"
#include "platform/audio/StreamAttributes.h"
#include "platform/audio/WmaFormatTable.h"
#include "platform/system/MainThreadWake.h"
#include "platform/system/WorkerThread.h"

namespace tw {

// What the engine needs for one run of the stream.
struct EngineSettings {
  EncoderChoice encoder;
  StreamAttributes attributes;
  // Real time, as a radio runs; off only for tools that measure the pipeline's cost.
  bool paced = true;
  // Length of one encoder session (one stream header): the packets' send times are 32-bit
  // milliseconds and run out after 49.7 days, so a new session begins well before.
  long long sessionSeconds = 45LL * 24 * 3600;
  // Sees every block of the mix as the encoders get it (tools and tests; engine thread).
  std::function<void(const float* interleaved, int frames)> mixTap;
};

// The broadcast graph on its own thread: playlist source (each track at its loudness gain)
// -> true-peak limiter (while normalisation is or was on) -> level meter -> mixer (with the
// microphone capture and its level meter) -> Windows Media Audio encoder -> ASF packets to
// the sink; the same mix goes to the other encodings (Encoding()) while anything wants them. It
// works in blocks of 100 ms of audio, one level report per block while the levels are asked
// for (SetMetering), and paces its output by a monotonic clock.
//
// Thread contract: construct, Start, Stop, SetCurrentIndex and the getters on the main thread
// (the thread the engine object lives in); none of them blocks, except the destructor, which
// stops the engine thread and waits for it. Mixer() volumes may be set from any thread.
// Every signal is emitted on the main thread, queued from the engine thread in the order the
// engine met the events; a ThreadError is always followed by Finished. A file that cannot be
// played is skipped with TrackFailed; the run fails only when every row has failed in a row.
class AudioEngine : public QObject {
  Q_OBJECT
 public:
  static constexpr int kBlocksPerSecond = 10;  // 100 ms of audio per block and level report
  // How far the engine may fall behind the clock and still catch up; beyond it, it goes on
  // from the present moment.
  static constexpr std::chrono::milliseconds kMaxLag{500};

  explicit AudioEngine(PlayerList& list, QObject* parent = nullptr);
  ~AudioEngine() override;

  // Starts the engine thread; fails with "Component is Busy" while it runs. The sink and the
  // player list must outlive the run (until Finished).
  Result Start(const EngineSettings& settings, AsfStreamSink& sink,
               std::unique_ptr<CaptureSource> capture);
  // Asks the engine to end the stream; returns at once, Finished follows.
  void Stop();
  bool Running() const { return running_; }

  // The player's current index, as the playlist source takes it (any thread).
  void SetCurrentIndex(int i) { source_.SetCurrentIndex(i); }
  // The row that follows the open file (-1: the next row; any thread).
  void SetNextAfterCurrent(int row) { source_.SetNextAfterCurrent(row); }
  // Whether a failed last row is followed by row 0 (any thread).
  void SetWrap(bool on) { source_.SetWrap(on); }
  // Whether each PlayItemChanged is answered with SetNextAfterCurrent, so the row that follows
  // waits for that answer (any thread).
  void SetChoiceAwaited(bool on) { source_.SetChoiceAwaited(on); }
  // Seconds of crossfade between tracks and at a live show's hand-overs, 0 for none (any
  // thread; from the next track or hand-over).
  void SetCrossfade(int seconds) {
    source_.SetCrossfade(seconds);
    program_.SetCrossfade(seconds);
  }
  // The title on air: the Windows Media listeners who join from now on get it as their
  // header's Track attribute (any thread; a new run starts with the settings' own).
  void SetTitle(const QString& title);
  // Ends the track on air as if it had run out (any thread).
  void SkipTrack() { source_.Skip(); }
  // Seconds of silence in the mix, with the microphone out of it, before DeadAir; 0: never.
  void SetDeadAirSeconds(int seconds) { silence_.SetSeconds(seconds); }
  // A live presenter in the playlist's place (null: the playlist again), faded over; see
  // ProgramSwitch (any thread).
  void SetLive(std::shared_ptr<LiveSource> live) { program_.SetLive(std::move(live)); }
  std::shared_ptr<LiveSource> LiveOnAir() const { return program_.OnAir(); }
  // Whether the playlist waits where it paused while a live show has the air (any thread).
  bool PlaylistWaits() const { return program_.PlaylistWaits(); }
  // Whether the playlist's and the microphone's levels are worked out and reported (any
  // thread; from the next block). Off until someone shows them: nobody else needs them.
  void SetMetering(bool on) { metering_.store(on, std::memory_order_relaxed); }
  // Decoder channel choice for the next file opened at the start of a run.
  void SetChannels(OutputChannels choice) { source_.SetChannels(choice); }
  RealTimeMixer& Mixer() { return mixer_; }
  // The normalisation's target and the tracks' loudness (any thread).
  LoudnessTable& Loudness() { return loudness_; }
  // The gain applied to the track on air now, in dB (any thread).
  double TrackGainDb() const { return source_.Gain().AppliedDb(); }
  const RealTimeMixer& Mixer() const { return mixer_; }
  // The other encodings of the mix: consumers attach their sinks here (see EncodedStream).
  EncodedStream& Encoding(StreamFormat f) { return encodings_.At(f); }
  EncodedStream& Mp3() { return encodings_.At(StreamFormat::Mp3); }
  // The file the engine plays (main thread: the path of the last announced item).
  const QString& CurrentPath() const { return currentPath_; }
  // The file the last ThreadError is about: the one that failed, else the one on air.
  const QString& FailedPath() const { return failedPath_; }

 signals:
  void PlayItemChanged(int index);
  void Progress();
  void PlaylistLevel(int level);
  void MicrophoneLevel(int level);
  void ThreadError(const QString& message);
  // A file that failed and was skipped; the stream goes on with the next row.
  void TrackFailed(const QString& path, const QString& message);
  // The mix has been silent for the dead-air seconds, again each time they pass.
  void DeadAir();
  void Finished();

 private:
  void Run(const EngineSettings& settings, AsfStreamSink* sink,
           std::unique_ptr<CaptureSource> capture);
  // Encodes the open source to its end or to Stop; the capture may be swapped for silence.
  // failedPath: the file that failed, when the failure is one of the playlist's files.
  Result Stream(const EngineSettings& settings, AsfStreamSink& sink,
                std::unique_ptr<CaptureSource>& capture, QString& failedPath);
  void Post(std::function<void()> fn);
  bool WaitUntil(std::chrono::steady_clock::time_point at);

  LoudnessTable loudness_;
  PlaylistSource source_;
  ProgramSwitch program_;
  RealTimeMixer mixer_;
  SilenceWatch silence_;
  EncodedStreams encodings_;
  MainThreadWake back_;  // the engine thread's events reach this thread through it
  WorkerThread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  std::atomic<bool> metering_{false};
  std::mutex waitMutex_;
  std::condition_variable wake_;
  QString currentPath_;
  QString failedPath_;
  std::mutex titleMutex_;
  QString title_;  // under titleMutex_
  std::atomic<bool> titleChanged_{false};
};

}  // namespace tw
