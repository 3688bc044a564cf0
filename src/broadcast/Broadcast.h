#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "broadcast/BroadcastSettings.h"
#include "platform/Result.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/CaptureSource.h"
#include "platform/audio/PlayerList.h"
#include "platform/system/MainThreadWake.h"
#include "stream/StreamOutput.h"

namespace tw {

// The running radio: the audio engine feeding the stream output on the radio port. This is
// the stream output the rest of the station drives: settings, run, an asynchronous stop
// followed by Done, the status, the listeners, the installed codecs, and the events.
//
// Thread contract: main thread only. Nothing here blocks: the engine and the stream server
// run on their own threads, and every signal arrives on the main thread. A run that fails
// (port, codec, file) emits ThreadError with the failure's text, then Done. The player list
// and the stream output must outlive the broadcast (the engine thread uses both until it ends).
// The output's MP3 sink is attached to the MP3 encoding from the run's start to its end.
class Broadcast : public QObject {
  Q_OBJECT
 public:
  enum class Status { Idle, Playing, Paused };
  // The Year attribute every stream carries.
  static constexpr const char16_t* kYear = u"0.7";
  using CaptureFactory = std::function<std::unique_ptr<CaptureSource>(const BroadcastSettings&)>;

  Broadcast(PlayerList& list, StreamOutput& output, QObject* parent = nullptr);
  ~Broadcast() override;

  BroadcastSettings& Settings() { return settings_; }
  const BroadcastSettings& Settings() const { return settings_; }

  // Starts the stream; "Component is Busy" while a run is under way (until its Done).
  Result Run();
  // Ends the stream without waiting; Done follows. Does nothing unless playing.
  void Stop();
  Status CurrentStatus() const { return status_; }

  int ListenerCount() const { return output_.ClientCount(); }
  // The dotted IPv4 address of listener i ("" when out of range).
  QString ListenerAddress(int i) const { return output_.ClientAddresses().value(i); }
  static QStringList InstalledCodecs();
  static QStringList CaptureDevices();
  static QStringList PlaybackDevices();

  // The playlist source's current index (the playing file changes at once while playing).
  void SetCurrentIndex(int i) { engine_.SetCurrentIndex(i); }
  // The row that follows the playing file without a gap (-1: the next row, and the stream's
  // end after the last): repeat and random order.
  void SetNextAfterCurrent(int row) { engine_.SetNextAfterCurrent(row); }
  // Whether row 0 follows a last row that fails (repeat, random order); else it ends the list.
  void SetWrap(bool on) { engine_.SetWrap(on); }
  // Whether each PlayItemChanged is answered with SetNextAfterCurrent: the row that follows
  // then waits for the answer, however late a busy main thread gives it.
  void SetChoiceAwaited(bool on) { engine_.SetChoiceAwaited(on); }
  // Seconds of crossfade between tracks, 0 for none (from the next track on).
  void SetCrossfade(int seconds) { engine_.SetCrossfade(seconds); }
  // The dead-air guard: seconds of silence before DeadAir (0: never), and its skip.
  void SetDeadAirSeconds(int seconds) { engine_.SetDeadAirSeconds(seconds); }
  void SkipTrack() { engine_.SkipTrack(); }
  // Mixer volumes 0..65535: input 1 the microphone, input 2 the playlist.
  void SetMicrophoneVolume(int v) { engine_.Mixer().SetVolume1(v); }
  void SetMusicVolume(int v) { engine_.Mixer().SetVolume2(v); }
  int MicrophoneVolume() const { return engine_.Mixer().Volume1(); }
  int MusicVolume() const { return engine_.Mixer().Volume2(); }
  void SetChannels(OutputChannels choice) { engine_.SetChannels(choice); }
  // Whether PlaylistLevel and MicrophoneLevel come (off: nothing shows them).
  void SetMetering(bool on) { engine_.SetMetering(on); }
  // The loudness normalisation's target and the tracks' loudness, and the gain of the track
  // on air now (dB).
  LoudnessTable& Loudness() { return engine_.Loudness(); }
  double TrackGainDb() const { return engine_.TrackGainDb(); }
  // A live presenter's sound in the playlist's place (null: the playlist again).
  void SetLive(std::shared_ptr<LiveSource> live) { engine_.SetLive(std::move(live)); }
  // The live source on air or fading (null while the playlist alone plays).
  std::shared_ptr<LiveSource> LiveOnAir() const { return engine_.LiveOnAir(); }
  // Whether the playlist waits where it paused while the show alone is on air.
  bool PlaylistWaits() const { return engine_.PlaylistWaits(); }
  // The encodings of the same mix, where their consumers attach (see EncodedStream).
  EncodedStream& Mp3() { return engine_.Mp3(); }
  EncodedStream& Encoding(StreamFormat f) { return engine_.Encoding(f); }
  // The title on air for every encoding alike ("Artist - Title"); the Windows Media stream
  // has it in the header of the listeners who join from now on.
  void SetStreamTitle(const QString& title) {
    engine_.SetTitle(title);
    for (const StreamFormat f : kStreamFormats) {
      engine_.Encoding(f).SetTitle(title);
    }
  }
  // The file now playing (the last announced item).
  const QString& CurrentPath() const { return engine_.CurrentPath(); }
  // The file the last ThreadError is about (the one that failed, else the one on air).
  const QString& FailedPath() const { return engine_.FailedPath(); }

  // Where the microphone comes from; by default the capture device of the settings, or the
  // null device when there is none.
  void SetCaptureFactory(CaptureFactory factory) { captureFactory_ = std::move(factory); }
  // Off only for tools that measure the pipeline: the engine then runs as fast as it can.
  void SetRealTime(bool on) { realTime_ = on; }

 signals:
  void Progress();
  void Done();
  void ThreadError(const QString& message);
  // A file that cannot be played was skipped; the stream goes on.
  void TrackFailed(const QString& path, const QString& message);
  // The stream's listeners that came and went, as one change per batch of the server's.
  void ListenersChanged(const tw::ListenerChange& change);
  void ListenerConnected(const QString& address);
  void ListenerDisconnected(const QString& address);
  void PlayItemChanged(int index);
  // The mix has been silent for the dead-air seconds (again each time they pass).
  void DeadAir();
  void PlaylistLevel(int level);
  void MicrophoneLevel(int level);

 private:
  void EngineFinished();
  void DetachEncodings();

  BroadcastSettings settings_;
  StreamOutput& output_;
  AudioEngine engine_;
  CaptureFactory captureFactory_;
  MainThreadWake later_;  // a start that fails at once tells it after Run has returned
  Status status_ = Status::Idle;
  bool realTime_ = true;
  bool failedStart_ = false;
};

}  // namespace tw
