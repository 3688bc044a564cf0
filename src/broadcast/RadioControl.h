#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "broadcast/NowPlaying.h"
#include "station/Observable.h"
#include "station/TrackCommands.h"

namespace tw {

class Broadcast;
class DeadAirGuard;
class EventReport;
class FormatSettingsFollower;
class IcecastRelay;
class InstallationSettings;
class ListenerServers;
class LiveGate;
class Microphone;
class News;
class NowPlayingAnnouncer;
class OperatorActions;
class OperatorPrompt;
class Playlist;
class Publication;
class RadioPortOutput;
class SecurePortCertificate;
class StreamOutput;
class StationFiles;
class StationSettings;
class StationStatusPublisher;
class Statistics;
class TrackSequencer;
class Watchdog;
struct ListenerChange;
struct StationProfile;

// The radio's start and stop commands, the stream output's events on the station side, and
// the parts of the broadcast the operator drives: track sequencing, the microphone and the
// forced restart. Owns the broadcast and its stream server. The local players are reached
// only through the signals below, which the station connects. Main thread only.
class RadioControl : public QObject, public TrackCommands {
  Q_OBJECT
 public:
  static constexpr char16_t kEmptyPlaylist[] = u"Содержимое трансляции отсутствует.";

  // status: the status bar's first section (the Icecast feed's failures show there).
  RadioControl(StationSettings& settings, const InstallationSettings& installation,
               EventReport& report, OperatorPrompt& prompt, const StationFiles& folder,
               StationProfile& profile, Statistics& stats, Observable<QString>& status,
               Playlist& playlist, ListenerServers& listeners, OperatorActions& actions, News& news,
               NowPlayingAnnouncer& announcer, Publication& publication, QObject* parent = nullptr);
  ~RadioControl() override;

  // Button1, "Старт радио", tray "Воспроизвести"; start-up, the forced restart, remote control.
  void StartRadio();
  // Button2, "Остановить", tray "Остановить"; the close step, remote control.
  void StopRadio();
  // The station's reload request (SIGHUP): reads the HTTPS certificate again.
  void ReloadCertificate();
  // The track commands as the listeners' requests and the remote control call them.
  void NextTrack() override;
  void PreviousTrack() override;
  void PlaySelectedRow() override;

  // "Обновить данные", also run at every start of the broadcast: the bitrate setting to the
  // stream, the station information to every player and StationInfoLine rebuilt.
  void UpdateStationData();

  // Where the radio port sends live presenters' requests (null: refused); from the next start.
  void SetLiveGate(LiveGate* gate);
  // The track on air as the MP3 stream's title and the listen page's now-playing (at each
  // track start, and when a live show hands the air back).
  void ShowTrackTitles();

  // "Установленные кодеки": the list as one message.
  void ShowInstalledCodecs();

  bool Playing() const;
  // The radio port the stream server bound in this run (0 while stopped).
  int StreamPort() const;
  // The listener URL: "mms://" + the station address + ":" + the radio port text.
  QString ListenerUrl() const;

  NowPlaying Shown;
  RadioOptions Options;
  // Set by the operator's stop, cleared by each track start: no forced restart follows it.
  Observable<bool> StoppedByOperator{false};
  Observable<QString> RadioTime;  // Panel29, the radio's running time
  QTimer TimerRadio;              // 1 s: radio and microphone time (runs while on air)

  Broadcast& Stream() { return *broadcast_; }
  TrackSequencer& Tracks() { return *sequencer_; }
  tw::Microphone& Sound() { return *microphone_; }
  tw::Watchdog& Watchdog() { return *watchdog_; }
  // The feed of an Icecast server from the broadcast's MP3 encoding.
  IcecastRelay& Icecast() { return *icecast_; }
  // What the radio port tells browsers and MP3 players about the station.
  const StationStatusPublisher& Status() const { return *status_; }
  StationStatusPublisher& Status() { return *status_; }
  // The stream output on the radio port, for its counts.
  const StreamOutput& Output() const;

 signals:
  // A failure of the stream thread or of a track: the station reports it (status bar, report
  // line, ErrorCount, error report files). currentFile may be empty.
  void StreamFailed(const QString& message, const QString& currentFile);
  // What the start and the stop ask of the local players, in their places in the sequence.
  void TrackForPreview(const QString& path);
  void MonitorListenRequested();
  void MonitorStopRequested();
  void TrackPreviewStopRequested();
  void MediaStopRequested();

 private:
  void Done();
  void ListenersChanged(const ListenerChange& change);
  // The publication's calls: the address record at the start, the failure notice after a
  // forced restart.
  void PublishAtStart();
  void PublishFailureNotice();
  void OnTimerRadio();
  // The encodings' bitrates from the settings.
  void ApplyBitrates();

  StationSettings& settings_;
  EventReport& report_;
  OperatorPrompt& prompt_;
  const StationFiles& folder_;
  StationProfile& profile_;
  Statistics& stats_;
  Playlist& playlist_;
  ListenerServers& listeners_;
  OperatorActions& actions_;
  News& news_;
  Publication& publication_;
  std::unique_ptr<RadioPortOutput> output_;
  std::unique_ptr<SecurePortCertificate> certificate_;
  std::unique_ptr<Broadcast> broadcast_;  // after the output it uses
  std::unique_ptr<tw::Microphone> microphone_;
  std::unique_ptr<TrackSequencer> sequencer_;
  std::unique_ptr<tw::Watchdog> watchdog_;
  std::unique_ptr<DeadAirGuard> deadAir_;
  std::unique_ptr<IcecastRelay> icecast_;  // after the broadcast whose MP3 encoding it feeds on
  std::unique_ptr<StationStatusPublisher> status_;   // after the output it publishes to
  std::unique_ptr<FormatSettingsFollower> formats_;  // after what it tells
  quint64 slowDroppedSeen_ = 0;  // the stream server's count at the last listener change
  bool stopping_ = false;        // from the operator's stop to the done event
  int limitObserver_ = 0;
  int crossfadeObserver_ = 0;
};

}  // namespace tw
