#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

#include "banlist/BanList.h"
#include "files/FileHandOffs.h"
#include "platform/Result.h"
#include "playlist/Playlist.h"
#include "report/EventReport.h"
#include "settings/InstallationSettings.h"
#include "settings/StationSettings.h"
#include "station/Observable.h"
#include "station/OperatorPrompt.h"
#include "station/StationOptions.h"
#include "station/Statistics.h"
#include "station/WindowState.h"

namespace tw {

class ChatRelay;
class Connectivity;
class FileSearch;
class ListenerRequests;
class Mp3Converter;
class ListenerServers;
struct ListenerChange;
class LocalPlayers;
class News;
class NowPlayingAnnouncer;
class OperatorActions;
class Poll;
class Publication;
class RadioControl;
class RemoteControl;
class SecretStore;
class SystemIntegration;
class TrackCommands;

// The station: owner of every facet and of the state the facets share, the start-up sequence,
// the close and destroy steps, and the main window's timers. Everything here runs on the main
// thread. The shell shows this state and calls these operations; headless, main() drives the
// same object without a window.
class Station : public QObject {
  Q_OBJECT
 public:
  // The default ports of the two listener servers (not stored in options.ini).
  static constexpr int kDefaultChatPort = 1621;
  static constexpr int kDefaultServicePort = 1622;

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
  QString FilePath(const QString& name) const;
  const QString& Folder() const { return options_.folder; }
  const StationOptions& Options() const { return options_; }

  StationSettings& Settings() { return settings_; }
  EventReport& Report() { return report_; }
  Statistics& Stats() { return stats_; }
  WindowState& State() { return state_; }
  OperatorPrompt& Prompt() { return prompt_; }
  const InstallationSettings& Installation() const { return installation_; }
  const SecretStore& Secrets() const { return *secrets_; }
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

  // The operator's track commands, as the listeners' requests and the remote control call
  // them. Until the broadcast control sets its own (null restores the empty ones), they do
  // nothing.
  TrackCommands& Tracks() { return *tracks_; }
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

  // The listener servers' part of the broadcast's start and stop: open the chat and service
  // servers (start; a failure is shown to the operator and returned), release the listeners
  // ("#RSTP" when so set, the listener list emptied) and close both servers with the ping
  // supervision (stop).
  Result OpenListenerServers();
  void ReleaseListeners();
  void CloseListenerServers();
  // "Обновить данные", also run at every start of the broadcast: the station information to
  // every player and StationInfoLine rebuilt.
  void UpdateStationData();
  // The stream engine's event: a stream client came or went; clients are their addresses.
  void StreamListenersChanged(const QStringList& clients);
  // The stream's listeners that came and went (see ListenerServers).
  void ApplyStreamListenerChange(const ListenerChange& change);

  // "Обновить IP" (and start-up step 15): StationAddress from this machine's address, and the
  // report line when its category is on.
  void RefreshAddress();

  // The statistics command "Обнулить статистику" (and start-up step 4).
  void ResetStatistics();

  // A failure of the stream thread: status bar, report line, ErrorCount, error report files.
  void ReportStreamFailure(const QString& message, const QString& currentFile);

  // Shown state that is not a setting.
  Observable<QString> StationId;       // Label24 "Мой ID"
  Observable<QString> StationAddress;  // Label11, the address panel
  Observable<QString> GenreShown;      // Label23, the genre panel
  Observable<QString> StatusMessage;   // StatusBar1, first section (350 px)
  Observable<QString> StatusChat;      // StatusBar1, second section (50 px)
  Observable<QString> RadioTime;       // Panel29, the radio's running time
  Observable<QString> ChatTabCaption{QStringLiteral("Чат")};
  Observable<QString> RadioTabCaption{QStringLiteral("Радио")};

  // Unstored settings of the listener servers; --chat-port and --service-port set them.
  Observable<int> ChatPort{kDefaultChatPort};
  Observable<int> ServicePort{kDefaultServicePort};

  // Listener counts, kept by the listener servers: rows of the listener list, and stream
  // clients of the radio port. Nothing is connected until those servers run.
  Observable<int> ListenerRows{0};
  Observable<int> StreamListeners{0};

  // The main window's timers (intervals and start states as the station defines them).
  QTimer Timer2;        // 100 ms: tab captions
  QTimer Timer3;        // 60 s: dial-up publication
  QTimer TimerCheckIP;  // 10 s: public address check (off)
  QTimer TimerPlay;     // 1 s: track clock
  QTimer TimerRadio;    // 1 s: radio and microphone time (off until the radio starts)
  QTimer TimerPing;     // 1 s: listener ping (off)

 signals:
  void StatisticsChanged();
  void ExitRequested();
  // Emitted when the start-up sequence wants the page set to show a page ("Плейлист",
  // "Содержимое трансляции", "Радио", "Система"); the shell follows, headless ignores it.
  void ShowPage(const QString& caption);

 private:
  void OnTimer2();
  void OnTimerRadio();

  // Start-up steps.
  void ReadSettings();
  void LoadGenre();

  // Seams: call sites of facets that later plug in here. Each is an empty call until its
  // facet exists; none returns a made-up result.
  void LoadBanListAtStart();     // Banlist.dat
  void LoadNewsAtStart();        // LastNews.txt into the news editor
  void LoadPlaylistAtStart();    // playlist.txt when LoadPLOnStart
  void EnumerateAudioDevices();  // capture and playback device choices
  void SetPlayerVolume();        // embedded player volume from its slider
  void AutoStartBroadcast();     // ARPlayOnStart: load playlist.txt, start the radio
  void StopRadio();              // close step 1
  void StopPreviewPlayer();      // close step 3
  void StopMediaPlayer();        // close step 4
  void SaveBanListAtExit();      // destroy step 2
  void SaveNewsAtExit();         // destroy step 3
  void SavePlaylistAtExit();     // destroy step 4, when SavePLonExit
  void ReleaseFileSearch();      // destroy step 6

  void WriteSettings();
  void WriteReport();

  StationOptions options_;
  OperatorPrompt& prompt_;
  InstallationSettings installation_;
  std::unique_ptr<SecretStore> secrets_;
  StationSettings settings_;
  std::unique_ptr<SystemIntegration> system_;  // observes settings_ from before they are read
  EventReport report_;
  Statistics stats_;
  WindowState state_;
  tw::Playlist playlist_;  // after the state it reads
  BanList banList_;
  std::unique_ptr<ListenerServers> listeners_;
  std::unique_ptr<ChatRelay> relay_;  // the chat handlers the requests pass chat messages to
  std::unique_ptr<OperatorActions> actions_;
  std::unique_ptr<tw::Poll> poll_;
  std::unique_ptr<tw::News> news_;
  std::unique_ptr<NowPlayingAnnouncer> announcer_;
  std::unique_ptr<FileSearch> fileSearch_;
  std::unique_ptr<ListenerRequests> requests_;  // after the facets it calls
  std::unique_ptr<TrackCommands> noTracks_;
  TrackCommands* tracks_ = nullptr;
  std::unique_ptr<RadioControl> radio_;    // after the facets it drives
  std::unique_ptr<LocalPlayers> players_;  // after the radio, whose sound settings they read
  std::unique_ptr<tw::Publication> publication_;
  std::unique_ptr<tw::Connectivity> connectivity_;  // after the publication it triggers
  std::unique_ptr<RemoteControl> remote_;           // after the commands it runs
  std::unique_ptr<Mp3Converter> converter_;         // after the playlist it adds to
  bool closed_ = false;
  bool destroyed_ = false;
  // --demo turns repeat on for its own run only: the value options.ini gets back at exit (the
  // operator's own change of the switch in the run counts).
  std::optional<bool> repeatToSave_;
  // With --radio-port: the stored radio port, written back at exit (or what the operator set).
  std::optional<QString> radioPortToSave_;
};

}  // namespace tw
