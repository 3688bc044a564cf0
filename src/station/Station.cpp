#include "station/Station.h"

#include <QCoreApplication>
#include <QDateTime>

#include "audience/News.h"
#include "audience/Poll.h"
#include "broadcast/Broadcast.h"
#include "broadcast/LocalPlayers.h"
#include "broadcast/Microphone.h"
#include "broadcast/NowPlayingAnnouncer.h"
#include "broadcast/Preview.h"
#include "broadcast/RadioControl.h"
#include "broadcast/StationStatusPublisher.h"
#include "broadcast/TrackSequencer.h"
#include "chat/ChatRelay.h"
#include "chat/ListenerRequests.h"
#include "chat/ListenerServers.h"
#include "chat/OperatorActions.h"
#include "convert/Mp3Converter.h"
#include "files/FileSearch.h"
#include "live/LiveInput.h"
#include "loudness/Normalisation.h"
#include "platform/ini/IniFile.h"
#include "platform/net/IoThreadPool.h"
#include "platform/system/DescriptorLimit.h"
#include "platform/system/SecretStore.h"
#include "platform/system/StationIdentity.h"
#include "platform/text/AtomicFile.h"
#include "publication/Connectivity.h"
#include "publication/Publication.h"
#include "remote/RemoteControl.h"
#include "report/ReportText.h"
#include "report/StreamErrorReport.h"
#include "settings/GenreFile.h"
#include "station/StationAudience.h"
#include "station/SystemIntegration.h"
#include "station/TrackCommands.h"
#include "stats/NotingTrackCommands.h"
#include "stats/StatsRecorder.h"
#include "stats/WebHistoryPublisher.h"

namespace tw {

// The track commands the listeners' requests and the remote control call: the broadcast
// control's own, or the ones put in their place.
class SwitchedTrackCommands : public TrackCommands {
 public:
  explicit SwitchedTrackCommands(TrackCommands& own) : own_(own), target_(&own) {}
  void Switch(TrackCommands* commands) { target_ = commands ? commands : &own_; }

  void NextTrack() override { target_->NextTrack(); }
  void PreviousTrack() override { target_->PreviousTrack(); }
  void PlaySelectedRow() override { target_->PlaySelectedRow(); }

 private:
  TrackCommands& own_;
  TrackCommands* target_;
};

namespace {

constexpr int kTabCaptionMs = 100;
constexpr int kSecondMs = 1000;

}  // namespace

Station::Station(StationOptions options, OperatorPrompt& prompt, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      prompt_(prompt),
      installation_(InstallationSettings::Load(options_.folder)),
      secrets_(std::make_unique<SecretStore>(options_.keyFolder)),
      settings_(installation_.RadioLink),
      system_(std::make_unique<SystemIntegration>(
          settings_, prompt_,
          options_.startCommand.isEmpty() ? QStringList{QCoreApplication::applicationFilePath()}
                                          : options_.startCommand)),
      folder_(options_.folder),
      playlist_(settings_, report_, prompt_, folder_, profile_, StatusMessage) {
  if (!options_.folder.isEmpty()) {
    report_.SetJournal(FilePath(QStringLiteral("report.txt")),
                       qint64(installation_.ReportMaxMB) * 1024 * 1024);
  }
  Timer2.setInterval(kTabCaptionMs);
  TimerPlay.setInterval(kSecondMs);
  connect(&Timer2, &QTimer::timeout, this, &Station::OnTimer2);
  connect(&stats_, &Statistics::Changed, this, &Station::StatisticsChanged);
  connect(&banList_, &BanList::Changed, this, [this] {
    stats_.BannedAddressCount = banList_.Count();
    stats_.NotifyChanged();
  });

  // The listener servers take their I/O threads from the station's pool, made with them.
  IoThreadPool::SetSharedThreadCount(installation_.IoThreads);
  listeners_ = std::make_unique<ListenerServers>(settings_, installation_, report_, prompt_, stats_,
                                                 banList_);
  if (options_.chatPort) {
    listeners_->ChatPort.Set(*options_.chatPort);
  }
  if (options_.servicePort) {
    listeners_->ServicePort.Set(*options_.servicePort);
  }
  relay_ = std::make_unique<ChatRelay>(*listeners_, settings_, report_, prompt_, stats_);
  actions_ = std::make_unique<OperatorActions>(*listeners_, banList_, report_, prompt_);
  poll_ = std::make_unique<tw::Poll>(*listeners_, report_);
  news_ = std::make_unique<tw::News>(*listeners_, settings_, prompt_, folder_);
  announcer_ = std::make_unique<NowPlayingAnnouncer>(*listeners_, settings_);
  fileSearch_ = std::make_unique<FileSearch>(settings_.Search, playlist_, prompt_);
  publication_ = std::make_unique<tw::Publication>(settings_, installation_, report_, prompt_,
                                                   folder_, profile_);
  radio_ = std::make_unique<RadioControl>(settings_, installation_, report_, prompt_, folder_,
                                          profile_, stats_, StatusMessage, playlist_, *listeners_,
                                          *actions_, *news_, *announcer_, *publication_);
  connect(radio_.get(), &RadioControl::StreamFailed, this, &Station::ReportStreamFailure);
  connect(&TimerPlay, &QTimer::timeout, &radio_->Tracks(), &TrackSequencer::ClockTick);
  tracks_ = std::make_unique<SwitchedTrackCommands>(*radio_);
  // The history counts the radio port's and the servers' listeners; the requests' and the
  // remote control's moves of the playlist are noted in it as theirs.
  audience_ = std::make_unique<StationAudience>(radio_->Output(), listeners_->Chat(),
                                                listeners_->Service());
  history_ = std::make_unique<StatsRecorder>(clock_, options_.folder, *audience_);
  requestTracks_ = std::make_unique<NotingTrackCommands>(*tracks_, *history_, TrackEnd::Requests);
  remoteTracks_ = std::make_unique<NotingTrackCommands>(*tracks_, *history_, TrackEnd::Remote);
  requests_ = std::make_unique<ListenerRequests>(*relay_, *listeners_, settings_, installation_,
                                                 report_, StatusMessage, *requestTracks_, playlist_,
                                                 *poll_, *news_, [this] { Quit(); });
  listeners_->SetHandlers(requests_.get());

  players_ = std::make_unique<LocalPlayers>(settings_, playlist_, radio_->Sound(), FileTools);
  LocalPlayers* players = players_.get();
  connect(players, &LocalPlayers::ShowPage, this, &Station::ShowPage);
  connect(radio_.get(), &RadioControl::TrackForPreview, players, &LocalPlayers::FollowBroadcast);
  connect(radio_.get(), &RadioControl::MonitorListenRequested, players,
          &LocalPlayers::ListenToRadio);
  connect(radio_.get(), &RadioControl::MonitorStopRequested, players, &LocalPlayers::StopListening);
  connect(radio_.get(), &RadioControl::TrackPreviewStopRequested, players,
          &LocalPlayers::StopTrackPreview);
  connect(radio_.get(), &RadioControl::MediaStopRequested, players, &LocalPlayers::StopMedia);

  connectivity_ = std::make_unique<tw::Connectivity>(settings_, installation_, report_, prompt_,
                                                     profile_, radio_->Shown, *publication_);
  remote_ = std::make_unique<RemoteControl>(settings_, installation_, report_, prompt_, stats_,
                                            *radio_, *remoteTracks_, playlist_);
  remote_->SetPublisher(publication_.get());  // the "ftp" word
  converter_ = std::make_unique<Mp3Converter>(playlist_, prompt_);
  live_ = std::make_unique<LiveInput>(report_, *radio_, *announcer_, options_.folder,
                                      settings_.Sound.DeadAirSeconds);
  WireHistory();
  WireLoudness();
  // "Конвертировать..." of the file pages: the file into the converter, its page shown.
  FileTools.convert = [this](const QString& path) { converter_->Fill(path); };
  // "Прослушать в станции" after a conversion: the output file in the preview player.
  converter_->AfterActions.playPreview = [this](const QString& path) {
    players_->Preview().PlayPreview(path);
  };
}

void Station::WireLoudness() {
  loudness_ = std::make_unique<Normalisation>(settings_.Sound, radio_->Stream().Loudness(),
                                              FilePath(QStringLiteral("loudness.dat")));
  Normalisation* loudness = loudness_.get();
  loudness->Follow(&playlist_.Player());
  loudnessWatch_ = playlist_.Total.Observe([loudness](int) { loudness->ListChanged(); });
  connect(&radio_->Tracks(), &TrackSequencer::TrackOnAir, loudness,
          [loudness](const QString&, const QString& path) { loudness->OnAir(path); });
}

void Station::WireHistory() {
  StatsRecorder* history = history_.get();
  requests_->OnTrackRated = [history](int rating) { history->VoteCounted(rating); };
  requests_->OnSkipAsked = [history] { history->RequestCounted(); };
  TrackSequencer* tracks = &radio_->Tracks();
  connect(tracks, &TrackSequencer::TrackOnAir, history, &StatsRecorder::TrackStarted);
  connect(tracks, &TrackSequencer::Moving, history, &StatsRecorder::Moving);
  connect(tracks, &TrackSequencer::RunOver, history, [history](bool byOperator) {
    history->AirEnded(byOperator ? TrackEnd::Operator : TrackEnd::Finished);
  });
  connect(&radio_->Stream(), &Broadcast::TrackFailed, history,
          [history](const QString& path, const QString&) { history->TrackFailed(path); });
  connect(&radio_->Stream(), &Broadcast::ThreadError, history,
          [history](const QString&) { history->NoteEnd(TrackEnd::Failed); });
  connect(history, &StatsRecorder::WriteFailed, this,
          [this](const QString& error) { report_.AddAlways(error); });
  webHistory_ = std::make_unique<WebHistoryPublisher>(
      *history_, clock_, settings_.Radio.RadioName,
      [this](const QByteArray& plays, const QByteArray& chart) {
        radio_->Status().SetHistory(plays, chart);
      });
}

Station::~Station() {
  listeners_->SetHandlers(nullptr);
  playlist_.Total.Unobserve(loudnessWatch_);
}

TrackCommands& Station::Tracks() {
  return *tracks_;
}

void Station::SetTrackCommands(TrackCommands* commands) {
  tracks_->Switch(commands);
}

void Station::Start() {
  // The timers that run from the window's creation.
  Timer2.start();
  connectivity_->Timer3.start();
  TimerPlay.start();
  // The history read back, and a sample every minute from now.
  history_->Start();

  // Every listener, stream client and track holds a descriptor: take all the system grants.
  DescriptorLimit::RaiseToHard();
  // A kill during an exit save's rename leaves its temporary beside the file; no later run
  // would ever take it away.
  AtomicFile::RemoveStale(
      options_.folder,
      {QStringLiteral("options.ini"), QStringLiteral("playlist.txt"), QStringLiteral("Banlist.dat"),
       QStringLiteral("LastNews.txt"), QStringLiteral("genre.txt"), QStringLiteral("report.txt"),
       QStringLiteral("LastError.txt"), QStringLiteral("mystation.txt"),
       QStringLiteral("loudness.dat")});
  // The now-playing tag of the default dialect, then the stored settings and what follows
  // from them: the publication account and check method, the remote control's account.
  listeners_->NowPlayingTag.Set(QStringLiteral("#ID3"));
  loudness_->Load();  // before the settings, which may turn normalisation on
  ReadSettings();
  if (options_.radioPort) {
    // For this run only: the field shows it and the stream serves on it, the file keeps its own.
    radioPortToSave_ = settings_.Radio.Port.Get();
    settings_.Radio.Port.Set(QString::number(*options_.radioPort));
    settings_.Radio.Port.Observe([this](const QString& port) { radioPortToSave_ = port; });
  }
  publication_->RestoreAtStart();
  connectivity_->RestoreAtStart();
  remote_->ApplyAtStart();
  // This machine's station ID (shown in Label24), the counters at zero, the stored ban list
  // (a missing file: no rows) and news.
  profile_.Id.Set(StationIdentity::StationId());
  ResetStatistics();
  banList_.LoadBanList(FilePath(QStringLiteral("Banlist.dat")));
  news_->LoadAtStart();
  // Each page of the playlist and the broadcast is shown once, as the window builds them.
  emit ShowPage(QStringLiteral("Плейлист"));
  emit ShowPage(QStringLiteral("Содержимое трансляции"));
  emit ShowPage(QStringLiteral("Радио"));
  // playlist.txt when LoadPLOnStart, then the genre (the tray icon is the shell's).
  playlist_.LoadAtStart();
  LoadGenre();
  // No listener request counted, nothing published yet.
  requests_->NextTrackRequests.Set(0);
  requests_->QualityRequests.Set(0);
  publication_->PublishedIP.Set(QStringLiteral("127.0.0.1"));
  // The capture and playback device choices.
  radio_->Sound().EnumerateDevices();
  emit ShowPage(QStringLiteral("Содержимое трансляции"));
  emit ShowPage(QStringLiteral("Система"));
  // StationAddress from this machine's address, as "Обновить IP" does (the report line when
  // its category is on); the embedded player's volume from its slider (the settings tree is
  // expanded by the shell).
  connectivity_->RefreshAddress();
  players_->ApplyPageVolume();
  // "Сворачивать в трей" is only stored and restored: it takes no action at start.
  if (options_.demo) {
    // The sample list is short: a newcomer should hear the station whenever they listen.
    repeatToSave_ = settings_.General.RepeateRadio.Get();
    settings_.General.RepeateRadio.Set(true);
    settings_.General.RepeateRadio.Observe([this](bool on) { repeatToSave_ = on; });
  }
  if (options_.chatDialect) {
    // A station without a window has no other way to serve players of the older dialect.
    listeners_->Options.Dialect.Set(*options_.chatDialect);
    listeners_->NowPlayingTag.Set(NowPlayingTagFor(*options_.chatDialect));
  }
  // The broadcast starts by itself when so set (--demo: the same).
  if (settings_.General.ARPlayOnStart.Get() || options_.demo) {
    AutoStartBroadcast();
  }
  if (options_.remoteControl) {
    // A headless station has no menu to tick: --remote-control ticks it once start-up ends.
    remote_->Menu.Set(true);
  }
}

void Station::ReadSettings() {
  IniFile ini(FilePath(QStringLiteral("options.ini")));
  ini.Load();  // a missing file leaves every default
  settings_.Load(ini, *secrets_);
  live_->Settings.Load(ini, *secrets_);
  fileSearch_->ApplyStoredRoot();
}

void Station::LoadGenre() {
  const std::optional<QString> genre = GenreFile::Read(FilePath(QStringLiteral("genre.txt")));
  if (!genre) {
    return;
  }
  profile_.GenreName.Set(*genre);
  profile_.GenreShown.Set(*genre);
  settings_.Radio.Genre.Set(*genre);  // the genre editor shows the file, not options.ini
}

void Station::AutoStartBroadcast() {
  playlist_.LoadDefaultPlaylist();
  radio_->StartRadio();
}

void Station::Close() {
  if (closed_) {
    return;
  }
  closed_ = true;
  // The radio stops, the tab captions stand still, the preview and the media player stop.
  radio_->StopRadio();
  history_->Stop();
  Timer2.stop();
  players_->Preview().StopBuiltIn();
  players_->StopMedia();
}

void Station::Destroy() {
  if (destroyed_) {
    return;
  }
  destroyed_ = true;
  // options.ini, the ban list, the news, playlist.txt when SavePLonExit, report.txt; then the
  // file search lets its tree go.
  WriteSettings();
  SaveBanListAtExit();
  news_->SaveAtExit();
  if (settings_.General.SavePLonExit.Get()) {
    playlist_.SaveAtExit();
  }
  WriteReport();
  loudness_->Save();
  fileSearch_->Release();
}

void Station::RequestExit() {
  emit ExitRequested();
}

void Station::Quit() {
  closed_ = true;  // an application quit: the close step does not run
  Destroy();
  emit ExitRequested();
}

void Station::WriteSettings() {
  const QString path = FilePath(QStringLiteral("options.ini"));
  IniFile ini(path);
  ini.Load();  // keys written by no one else stay
  const Result protect = settings_.Save(ini, *secrets_);
  const Result protectLive = live_->Settings.Save(ini, *secrets_);
  if (!protect || !protectLive) {
    prompt_.FailureBox(protect ? protectLive.error() : protect.error());
  }
  if (repeatToSave_) {
    ini.WriteBool(u"General", u"RepeateRadio", *repeatToSave_);
  }
  if (radioPortToSave_) {
    ini.WriteString(u"Radio", u"Port", *radioPortToSave_);
  }
  const Result saved = ini.Save();
  if (!saved) {
    prompt_.FailureBox(QStringLiteral("Unable to write to %1").arg(path));
  }
}

void Station::WriteReport() {
  const QString path = FilePath(QStringLiteral("report.txt"));
  const Result saved = report_.FinishJournal();
  if (!saved) {
    prompt_.FailureBox(QStringLiteral("Unable to write to %1").arg(path));
  }
}

void Station::SaveBanListAtExit() {
  const Result saved = banList_.SaveBanList(FilePath(QStringLiteral("Banlist.dat")));
  if (!saved) {
    prompt_.FailureBox(saved.error());
  }
}

void Station::ResetStatistics() {
  stats_.Reset();
  stats_.NotifyChanged();
}

void Station::ReportStreamFailure(const QString& message, const QString& currentFile) {
  StatusMessage.Set(message);
  report_.AddAlways(ReportText::StreamError(message));
  ++stats_.ErrorCount;
  stats_.NotifyChanged();
  const Result written =
      StreamErrorReport::Write(options_.folder, message, currentFile, QDateTime::currentDateTime());
  if (!written) {
    prompt_.FailureBox(written.error());
  }
}

void Station::OnTimer2() {
  ChatTabCaption.Set(QStringLiteral("Чат (%1)").arg(listeners_->ListenerRows.Get()));
  RadioTabCaption.Set(QStringLiteral("Радио (%1)").arg(listeners_->StreamListeners.Get()));
}

}  // namespace tw
