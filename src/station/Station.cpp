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
#include "chat/ChatRelay.h"
#include "chat/ListenerRequests.h"
#include "chat/ListenerServers.h"
#include "chat/OperatorActions.h"
#include "convert/Mp3Converter.h"
#include "files/FileSearch.h"
#include "platform/ini/IniFile.h"
#include "platform/net/IoThreadPool.h"
#include "platform/system/DescriptorLimit.h"
#include "platform/system/SecretStore.h"
#include "platform/system/StationIdentity.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/TextToInt.h"
#include "publication/Connectivity.h"
#include "publication/Publication.h"
#include "remote/RemoteControl.h"
#include "report/ReportText.h"
#include "report/StreamErrorReport.h"
#include "report/TimeText.h"
#include "settings/GenreFile.h"
#include "station/SystemIntegration.h"
#include "station/TrackCommands.h"

namespace tw {
namespace {

// Intervals of the main window's timers.
constexpr int kTabCaptionMs = 100;
constexpr int kDialUpPublishMs = 60000;
constexpr int kCheckIpMs = 10000;
constexpr int kSecondMs = 1000;

// The track commands before the broadcast control provides its own: they do nothing.
class NoTrackCommands : public TrackCommands {
 public:
  void NextTrack() override {}
  void PreviousTrack() override {}
  void PlaySelectedRow() override {}
};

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
      playlist_(*this) {
  if (!options_.folder.isEmpty()) {
    report_.SetJournal(FilePath(QStringLiteral("report.txt")),
                       qint64(installation_.ReportMaxMB) * 1024 * 1024);
  }
  Timer2.setInterval(kTabCaptionMs);
  Timer3.setInterval(kDialUpPublishMs);
  TimerCheckIP.setInterval(kCheckIpMs);
  TimerPlay.setInterval(kSecondMs);
  TimerRadio.setInterval(kSecondMs);
  TimerPing.setInterval(kSecondMs);
  connect(&Timer2, &QTimer::timeout, this, &Station::OnTimer2);
  connect(&TimerRadio, &QTimer::timeout, this, &Station::OnTimerRadio);
  connect(&banList_, &BanList::Changed, this, [this] {
    stats_.BannedAddressCount = banList_.Count();
    emit StatisticsChanged();
  });

  if (options_.chatPort) {
    ChatPort.Set(*options_.chatPort);
  }
  if (options_.servicePort) {
    ServicePort.Set(*options_.servicePort);
  }
  // The listener servers take their I/O threads from the station's pool, made with them.
  IoThreadPool::SetSharedThreadCount(installation_.IoThreads);
  listeners_ = std::make_unique<ListenerServers>(*this);
  relay_ = std::make_unique<ChatRelay>(*this, *listeners_);
  actions_ = std::make_unique<OperatorActions>(*this, *listeners_);
  poll_ = std::make_unique<tw::Poll>(*this);
  news_ = std::make_unique<tw::News>(*this);
  announcer_ = std::make_unique<NowPlayingAnnouncer>(*this);
  fileSearch_ = std::make_unique<FileSearch>(settings_.Search, playlist_, prompt_);
  noTracks_ = std::make_unique<NoTrackCommands>();
  tracks_ = noTracks_.get();
  requests_ = std::make_unique<ListenerRequests>(*this, *relay_);
  listeners_->SetHandlers(requests_.get());
  radio_ = std::make_unique<RadioControl>(*this);
  publication_ = std::make_unique<tw::Publication>(*this);
  connectivity_ = std::make_unique<tw::Connectivity>(*this, *publication_);
  players_ = std::make_unique<LocalPlayers>(*this);
  remote_ = std::make_unique<RemoteControl>(*this);
  converter_ = std::make_unique<Mp3Converter>(playlist_, prompt_);
  // "Конвертировать..." of the file pages: the file into the converter, its page shown.
  FileTools.convert = [this](const QString& path) { converter_->Fill(path); };
  remote_->SetPublisher(publication_.get());  // the "ftp" word
  // "Прослушать в станции" after a conversion: the output file in the preview player.
  converter_->AfterActions.playPreview = [this](const QString& path) {
    players_->Preview().PlayPreview(path);
  };
}

Station::~Station() {
  listeners_->SetHandlers(nullptr);
}

void Station::SetTrackCommands(TrackCommands* commands) {
  tracks_ = commands ? commands : noTracks_.get();
}

QString Station::FilePath(const QString& name) const {
  return options_.folder + u'/' + name;
}

void Station::Start() {
  // The timers that run from the window's creation.
  Timer2.start();
  Timer3.start();
  TimerPlay.start();

  // Every listener, stream client and track holds a descriptor: take all the system grants.
  DescriptorLimit::RaiseToHard();
  // A kill during an exit save's rename leaves its temporary beside the file; no later run
  // would ever take it away.
  AtomicFile::RemoveStale(
      options_.folder,
      {QStringLiteral("options.ini"), QStringLiteral("playlist.txt"), QStringLiteral("Banlist.dat"),
       QStringLiteral("LastNews.txt"), QStringLiteral("genre.txt"), QStringLiteral("report.txt"),
       QStringLiteral("LastError.txt"), QStringLiteral("mystation.txt")});
  state_.NowPlayingTag = QStringLiteral("#ID3");  // 1
  ReadSettings();                                 // 2
  if (options_.radioPort) {
    // For this run only: the field shows it and the stream serves on it, the file keeps its own.
    radioPortToSave_ = settings_.Radio.Port.Get();
    settings_.Radio.Port.Set(QString::number(*options_.radioPort));
    settings_.Radio.Port.Observe([this](const QString& port) { radioPortToSave_ = port; });
  }
  publication_->RestoreAtStart();  // the account and check method as stored
  connectivity_->RestoreAtStart();
  remote_->ApplyAtStart();
  StationId.Set(StationIdentity::StationId());  // 3 (shown in Label24, step 11)
  ResetStatistics();                            // 4
  LoadBanListAtStart();                         // 5
  LoadNewsAtStart();                            // 6
  emit ShowPage(QStringLiteral("Плейлист"));    // 7
  emit ShowPage(QStringLiteral("Содержимое трансляции"));
  emit ShowPage(QStringLiteral("Радио"));
  LoadPlaylistAtStart();         // 8
  LoadGenre();                   // 10 (the tray icon of step 9 is the shell's)
  state_.NextTrackRequests = 0;  // 12
  state_.QualityRequests = 0;
  state_.PublishedIP = QStringLiteral("127.0.0.1");
  EnumerateAudioDevices();                                 // 13
  emit ShowPage(QStringLiteral("Содержимое трансляции"));  // 14
  emit ShowPage(QStringLiteral("Система"));
  RefreshAddress();             // 15
  state_.MicrophoneOn = false;  // 16 (the settings tree is expanded by the shell)
  SetPlayerVolume();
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
    state_.NowPlayingTag = NowPlayingTagFor(*options_.chatDialect);
  }
  if (settings_.General.ARPlayOnStart.Get() || options_.demo) {  // 17 (--demo: the same)
    AutoStartBroadcast();
  }
  if (options_.remoteControl) {
    // A headless station has no menu to tick: --remote-control ticks it once start-up ends.
    remote_->Menu.Set(true);
  }
}

void Station::RefreshAddress() {
  connectivity_->RefreshAddress();  // the same lookup and report line as "Обновить IP"
}

void Station::ReadSettings() {
  IniFile ini(FilePath(QStringLiteral("options.ini")));
  ini.Load();  // a missing file leaves every default
  settings_.Load(ini, *secrets_);
  fileSearch_->ApplyStoredRoot();
}

void Station::LoadGenre() {
  const std::optional<QString> genre = GenreFile::Read(FilePath(QStringLiteral("genre.txt")));
  if (!genre) {
    return;
  }
  state_.GenreName = *genre;
  GenreShown.Set(*genre);
  settings_.Radio.Genre.Set(*genre);  // the genre editor shows the file, not options.ini
}

void Station::Close() {
  if (closed_) {
    return;
  }
  closed_ = true;
  StopRadio();          // 1
  Timer2.stop();        // 2
  StopPreviewPlayer();  // 3
  StopMediaPlayer();    // 4
}

void Station::Destroy() {
  if (destroyed_) {
    return;
  }
  destroyed_ = true;
  WriteSettings();      // 1
  SaveBanListAtExit();  // 2
  SaveNewsAtExit();     // 3
  if (settings_.General.SavePLonExit.Get()) {
    SavePlaylistAtExit();  // 4
  }
  WriteReport();        // 5
  ReleaseFileSearch();  // 6
}

void Station::RequestExit() {
  emit ExitRequested();
}

void Station::Quit() {
  closed_ = true;  // an application quit: the close step does not run
  Destroy();
  emit ExitRequested();
}

Result Station::OpenListenerServers() {
  return listeners_->OpenListenerServers();
}
void Station::ReleaseListeners() {
  listeners_->ReleaseListeners();
}
void Station::CloseListenerServers() {
  listeners_->CloseListenerServers();
}
void Station::UpdateStationData() {
  radio_->Stream().Settings().bitrate = TextToInt(settings_.Radio.Bitrate.Get());  // 1
  actions_->UpdateStationData();                                                   // 2, 3
}
void Station::StreamListenersChanged(const QStringList& clients) {
  listeners_->StreamListenersChanged(clients);
}
void Station::ApplyStreamListenerChange(const ListenerChange& change) {
  listeners_->ApplyStreamListenerChange(change);
}

void Station::WriteSettings() {
  const QString path = FilePath(QStringLiteral("options.ini"));
  IniFile ini(path);
  ini.Load();  // keys written by no one else stay
  const Result protect = settings_.Save(ini, *secrets_);
  if (!protect) {
    prompt_.FailureBox(protect.error());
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

void Station::ResetStatistics() {
  stats_.Reset();
  emit StatisticsChanged();
}

void Station::ReportStreamFailure(const QString& message, const QString& currentFile) {
  StatusMessage.Set(message);
  report_.AddAlways(ReportText::StreamError(message));
  ++stats_.ErrorCount;
  emit StatisticsChanged();
  const Result written =
      StreamErrorReport::Write(options_.folder, message, currentFile, QDateTime::currentDateTime());
  if (!written) {
    prompt_.FailureBox(written.error());
  }
}

void Station::OnTimer2() {
  ChatTabCaption.Set(QStringLiteral("Чат (%1)").arg(ListenerRows.Get()));
  RadioTabCaption.Set(QStringLiteral("Радио (%1)").arg(StreamListeners.Get()));
}

void Station::OnTimerRadio() {
  ++stats_.RadioSeconds;
  if (state_.MicrophoneOn) {
    ++stats_.MicrophoneSeconds;
  }
  RadioTime.Set(TimeText::GetTime(stats_.RadioSeconds));
}

void Station::LoadBanListAtStart() {
  banList_.LoadBanList(FilePath(QStringLiteral("Banlist.dat")));  // a missing file: no rows
}

void Station::SaveBanListAtExit() {
  const Result saved = banList_.SaveBanList(FilePath(QStringLiteral("Banlist.dat")));
  if (!saved) {
    prompt_.FailureBox(saved.error());
  }
}

// Seams. Each facet fills its own when it lands; until then the call sites stand empty.
void Station::LoadNewsAtStart() {
  news_->LoadAtStart();
}
void Station::LoadPlaylistAtStart() {
  playlist_.LoadAtStart();
}
void Station::EnumerateAudioDevices() {
  radio_->Sound().EnumerateDevices();
}
void Station::SetPlayerVolume() {
  players_->ApplyPageVolume();
}
void Station::AutoStartBroadcast() {
  playlist_.LoadDefaultPlaylist();
  radio_->StartRadio();
}
void Station::StopRadio() {
  radio_->StopRadio();
}
void Station::StopPreviewPlayer() {
  players_->Preview().StopBuiltIn();
}
void Station::StopMediaPlayer() {
  players_->StopMedia();
}
void Station::SaveNewsAtExit() {
  news_->SaveAtExit();
}
void Station::SavePlaylistAtExit() {
  playlist_.SaveAtExit();
}
void Station::ReleaseFileSearch() {
  fileSearch_->Release();
}

}  // namespace tw
