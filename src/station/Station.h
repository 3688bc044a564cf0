#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "banlist/BanList.h"
#include "files/FileHandOffs.h"
#include "playlist/Playlist.h"
#include "report/EventReport.h"
#include "settings/InstallationSettings.h"
#include "settings/StationSettings.h"
#include "station/Observable.h"
#include "station/OperatorPrompt.h"
#include "station/StationFiles.h"
#include "station/StationOptions.h"
#include "station/StationProfile.h"
#include "station/Statistics.h"
#include "stats/SystemClock.h"

namespace tw {

class ChatRelay;
class Connectivity;
class FileSearch;
class ListenerRequests;
class ListenerServers;
class LiveInput;
class LocalPlayers;
class Mp3Converter;
class Normalisation;
class News;
class NowPlayingAnnouncer;
class OperatorActions;
class Poll;
class Publication;
class RadioControl;
class RemoteControl;
class NotingTrackCommands;
class SecretStore;
class StationAudience;
class StatsRecorder;
class WebHistoryPublisher;
class SwitchedTrackCommands;
class SystemIntegration;
class TrackCommands;

// The station: builds and owns every facet, handing each the few collaborators it uses, and
// runs the start-up sequence, the close and destroy steps. Everything here runs on the main
// thread. The shell reaches the facets through these accessors; headless, main() drives the
// same object without a window.
class Station : public QObject {
  Q_OBJECT
 public:
  Station(StationOptions options, OperatorPrompt& prompt, QObject* parent = nullptr);
  ~Station() override;

  // The start-up sequence, run once when the station (or its window) is created.
  void Start();
  // The close step: stops the broadcast and the local players, stops Timer2.
  void Close();
  // The destroy step: writes options.ini, the stored lists and report.txt.
  void Destroy();

  // The exit command ("Выйти"): asks the application to terminate; the window (or main(),
  // headless) then runs Close and Destroy.
  void RequestExit();
  // A player's "#CRASH": the program ends at once, as an application quit. The close step is
  // skipped; the destroy step still runs, so every file is saved; then ExitRequested.
  void Quit();

  // A file of the station folder by its fixed name.
  QString FilePath(const QString& name) const { return folder_.FilePath(name); }
  const QString& Folder() const { return folder_.Folder(); }
  const StationOptions& Options() const { return options_; }

  StationSettings& Settings() { return settings_; }
  EventReport& Report() { return report_; }
  Statistics& Stats() { return stats_; }
  StationProfile& Profile() { return profile_; }
  OperatorPrompt& Prompt() { return prompt_; }
  const InstallationSettings& Installation() const { return installation_; }
  tw::Playlist& Playlist() { return playlist_; }
  BanList& Bans() { return banList_; }
  ListenerServers& Listeners() { return *listeners_; }
  ChatRelay& Relay() { return *relay_; }
  OperatorActions& Actions() { return *actions_; }
  ListenerRequests& Requests() { return *requests_; }
  tw::Poll& Poll() { return *poll_; }
  tw::News& News() { return *news_; }
  NowPlayingAnnouncer& Announcer() { return *announcer_; }
  FileSearch& Search() { return *fileSearch_; }
  // Where the file pages send a file to the preview player and the converter.
  FileHandOffs FileTools;
  Mp3Converter& Converter() { return *converter_; }
  // The tracks' loudness for the broadcast's normalisation.
  Normalisation& Loudness() { return *loudness_; }

  // The operator's track commands, as the listeners' requests and the remote control call
  // them: the broadcast control's, unless others are put in their place (null restores the
  // broadcast control's).
  TrackCommands& Tracks();
  void SetTrackCommands(TrackCommands* commands);
  RadioControl& Radio() { return *radio_; }
  // PublishAddress, PublishFailureNotice and the reconnection upload.
  tw::Publication& Publication() { return *publication_; }
  // The address and connection checks, "Обновить IP", the address notice.
  tw::Connectivity& Connectivity() { return *connectivity_; }
  // The autostart entry and the process priority.
  SystemIntegration& System() { return *system_; }
  // The monitor, the preview and the embedded media player.
  LocalPlayers& Players() { return *players_; }
  RemoteControl& Remote() { return *remote_; }
  // Live presenters through the radio port.
  LiveInput& Live() { return *live_; }
  // The listener and play history, and the wall clock it reads.
  StatsRecorder& History() { return *history_; }
  const Clock& WallClock() const { return clock_; }

  // The statistics command "Обнулить статистику" (and a step of start-up).
  void ResetStatistics();

  // A failure of the stream thread: status bar, report line, ErrorCount, error report files.
  void ReportStreamFailure(const QString& message, const QString& currentFile);

  // StatusBar1, first section (350 px): what the playlist, the listeners' requests, the
  // Icecast feed and the stream's failures last said.
  Observable<QString> StatusMessage;
  // The tab captions with their counts, refreshed by Timer2.
  Observable<QString> ChatTabCaption{QStringLiteral("Чат")};
  Observable<QString> RadioTabCaption{QStringLiteral("Радио")};

  // The main window's timers that no single facet owns.
  QTimer Timer2;     // 100 ms: tab captions
  QTimer TimerPlay;  // 1 s: track clock

 signals:
  void StatisticsChanged();
  void ExitRequested();
  // Emitted when the start-up sequence wants the page set to show a page ("Плейлист",
  // "Содержимое трансляции", "Радио", "Система"); the shell follows, headless ignores it.
  void ShowPage(const QString& caption);

 private:
  void OnTimer2();

  // Start-up steps.
  void ReadSettings();
  void LoadGenre();
  void AutoStartBroadcast();  // ARPlayOnStart: load playlist.txt, start the radio

  void SaveBanListAtExit();
  void WriteSettings();
  void WriteReport();
  // The listener and play history: told of tracks and failures, drawn for the web.
  void WireHistory();
  // The loudness normalisation: told of the playlist's tracks and of each track on air.
  void WireLoudness();

  StationOptions options_;
  OperatorPrompt& prompt_;
  InstallationSettings installation_;
  std::unique_ptr<SecretStore> secrets_;
  StationSettings settings_;
  std::unique_ptr<SystemIntegration> system_;  // observes settings_ from before they are read
  EventReport report_;
  Statistics stats_;
  StationFiles folder_;
  StationProfile profile_;
  tw::Playlist playlist_;  // after the state it reads
  BanList banList_;
  std::unique_ptr<ListenerServers> listeners_;
  std::unique_ptr<ChatRelay> relay_;  // the chat handlers the requests pass chat messages to
  std::unique_ptr<OperatorActions> actions_;
  std::unique_ptr<tw::Poll> poll_;
  std::unique_ptr<tw::News> news_;
  std::unique_ptr<NowPlayingAnnouncer> announcer_;
  std::unique_ptr<FileSearch> fileSearch_;
  std::unique_ptr<tw::Publication> publication_;
  std::unique_ptr<RadioControl> radio_;  // after the facets it drives
  std::unique_ptr<SwitchedTrackCommands> tracks_;
  SystemClock clock_;
  std::unique_ptr<StationAudience> audience_;  // after the radio and the servers it counts
  std::unique_ptr<StatsRecorder> history_;
  // The track commands as the requests and the remote control get them, each move noted.
  std::unique_ptr<NotingTrackCommands> requestTracks_;
  std::unique_ptr<NotingTrackCommands> remoteTracks_;
  std::unique_ptr<ListenerRequests> requests_;  // after the facets it calls
  std::unique_ptr<LocalPlayers> players_;       // after the radio, whose sound settings they read
  std::unique_ptr<tw::Connectivity> connectivity_;   // after the publication it triggers
  std::unique_ptr<RemoteControl> remote_;            // after the commands it runs
  std::unique_ptr<Mp3Converter> converter_;          // after the playlist it adds to
  std::unique_ptr<WebHistoryPublisher> webHistory_;  // after the history and radio it draws
  std::unique_ptr<Normalisation> loudness_;          // after the radio and playlist it follows
  int loudnessWatch_ = 0;                            // its observer of the playlist's length
  std::unique_ptr<LiveInput> live_;                  // after the radio it puts on air
  bool closed_ = false;
  bool destroyed_ = false;
  // --demo turns repeat on for its own run only: the value options.ini gets back at exit (the
  // operator's own change of the switch in the run counts).
  std::optional<bool> repeatToSave_;
  // With --radio-port: the stored radio port, written back at exit (or what the operator set).
  std::optional<QString> radioPortToSave_;
};

}  // namespace tw
