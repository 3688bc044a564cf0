#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/PlaybackOutput.h"
#include "platform/audio/PortAudioPlayback.h"
#include "platform/system/MainThreadWake.h"
#include "platform/system/WorkerThread.h"

class QTimer;

namespace tw {

// What one run of a built-in player plays.
struct PlayerSource {
  QString location;     // a file's path, or a stream's URL when `stream`
  bool stream = false;  // a network stream: read through FFmpeg's clients (mms:// as mmsh://)
  bool loop = false;    // a file starts again at its end
  OutputChannels channels = OutputChannels::MonoStereo;
  bool swapChannels = false;  // left and right exchanged on the way to the device
};

// The network reader's settings (a stream source only).
struct StreamReading {
  int bufferingSeconds = 2;  // audio gathered before the device starts
  int maxWaitMs = 30000;     // opening, and each read, gives up after this long without data
};

// A local player ("DX Audio Player") on its own thread: decoder (a file, or a network
// stream) -> level meter (one report per 100 ms block) -> channel swap -> the playback device
// (PortAudio, or the null device where there is none), which applies the volume and the pause
// as it plays. A block's level and position are reported once the device has played it, so
// the meter and the clock follow what is heard, not what is buffered ahead.
//
// Thread contract: every method is called on the thread the player lives in (the main
// thread); none blocks except Run, Stop and the destructor, which stop a running thread and
// wait for it (a network read in progress is interrupted). The settings are taken at Run.
// Signals are emitted on that thread, queued from the player's thread; a stopped run's
// pending reports are dropped, so after Stop nothing of that run arrives. A run that ends on
// its own (the end of a file that does not loop, the end of the stream, a failure) emits
// Finished, after Failed when it failed.
class BuiltInPlayer : public QObject {
  Q_OBJECT
 public:
  // The volume in hundredths of a decibel: -5000 (-50 dB) .. 0 (full).
  static constexpr int kMinVolume = -5000;
  static constexpr int kMaxVolume = 0;

  using OutputFactory = std::function<std::unique_ptr<PlaybackOutput>(const PlaybackSettings&)>;

  explicit BuiltInPlayer(QObject* parent = nullptr);
  ~BuiltInPlayer() override;

  // Where the sound goes; the default is the process-wide one. Tests give a recorder.
  void SetOutputFactory(OutputFactory factory) { factory_ = std::move(factory); }
  // The device output of players created from now on (PortAudioPlayback::Create unless set;
  // test programs set the null device, so no test ever plays on a sound card). Call before
  // any player exists.
  static void SetDefaultOutputFactory(OutputFactory factory);

  // The creation settings of the device output, the speed factor (a whole number, 1 at
  // least: the device plays the file's rate times it) and the stream reader's.
  PlaybackSettings Playback;
  int SpeedFactor = 1;
  StreamReading Reading;

  // Stops a run in progress (and waits), then starts playing `source`; opening happens on
  // the player's thread, its failure arrives as Failed.
  void Run(const PlayerSource& source);
  // Stops the run and waits until its thread has ended.
  void Stop();
  void Pause();
  void Resume();

  bool Running() const { return running_; }
  bool Paused() const { return running_ && paused_; }
  // Running and not paused.
  bool Playing() const { return running_ && !paused_; }
  const QString& Location() const { return location_; }

  // Clamped to kMinVolume .. kMaxVolume; takes effect with the device's next period.
  void SetVolume(int hundredthsDb);
  int Volume() const { return volume_; }

 signals:
  // The position in the file (seconds since it last started), after each block.
  void Progress(double seconds);
  // The level meter's report, 0 .. 100, per block; 0 when the run ends.
  void Level(int level);
  void Failed(const QString& message);
  void Finished();

 private:
  struct RunSettings {
    PlayerSource source;
    PlaybackSettings playback;
    int speedFactor = 1;
    StreamReading reading;
    OutputFactory factory;
  };
  struct Heard;
  void Play(const RunSettings& run, int generation, std::shared_ptr<Heard> heard);
  void Post(int generation, std::function<void()> report);
  void Join();
  // Emits the reports of the blocks the device has played by now.
  void EmitHeard();

  OutputFactory factory_;
  MainThreadWake back_;  // the run's reports reach this thread through it
  WorkerThread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> paused_{false};
  std::atomic<bool> stop_{false};
  std::atomic<int> volume_{kMaxVolume};
  std::mutex pauseMutex_;
  std::condition_variable pauseWake_;
  int generation_ = 0;  // main thread: reports of older runs are dropped
  QString location_;
  std::shared_ptr<Heard> heard_;  // the present run's control and reports
  QTimer* heardTimer_ = nullptr;
};

}  // namespace tw
