#include "broadcast/RadioControl.h"

#include <QFileInfo>

#include "audience/News.h"
#include "broadcast/Broadcast.h"
#include "broadcast/IcecastRelay.h"
#include "broadcast/LocalPlayers.h"
#include "broadcast/Microphone.h"
#include "broadcast/Monitor.h"
#include "broadcast/PlaylistPlayerList.h"
#include "broadcast/Preview.h"
#include "broadcast/StationStatusPublisher.h"
#include "broadcast/TrackSequencer.h"
#include "broadcast/Watchdog.h"
#include "chat/ListenerServers.h"
#include "platform/system/LocalAddress.h"
#include "platform/text/TextToInt.h"
#include "publication/BareRecord.h"
#include "publication/Publication.h"
#include "report/ReportText.h"
#include "station/Station.h"
#include "stream/RadioPortOutput.h"

using namespace Qt::StringLiterals;

namespace tw {

RadioControl::RadioControl(Station& station, QObject* parent)
    : QObject(parent),
      station_(station),
      list_(std::make_unique<PlaylistPlayerList>(station.Playlist().Player())),
      output_(std::make_unique<RadioPortOutput>()),
      broadcast_(std::make_unique<Broadcast>(*list_, *output_)),
      microphone_(std::make_unique<tw::Microphone>(station, *broadcast_)),
      sequencer_(
          std::make_unique<TrackSequencer>(station, *broadcast_, *microphone_, Shown, Options)),
      icecast_(std::make_unique<IcecastRelay>(station, broadcast_->Mp3())),
      status_(std::make_unique<StationStatusPublisher>(station, *output_, broadcast_->Mp3())) {
  watchdog_ = std::make_unique<tw::Watchdog>(
      station, [this] { StartRadio(); },
      [this] {
        if (Options.FailureNotice.Get()) {
          PublishFailureNotice();
        }
      });
  connect(broadcast_.get(), &Broadcast::Progress, this, [this] {
    // Progress the engine sent before the operator's stop reached it does not undo the stop.
    if (!stopping_) {
      Shown.Status.Set(QString::fromUtf16(NowPlaying::kPlaying));
    }
  });
  connect(broadcast_.get(), &Broadcast::Done, this, &RadioControl::Done);
  // After the sequencer's own handler (connected first), so the label holds the new track.
  connect(broadcast_.get(), &Broadcast::PlayItemChanged, this, [this] {
    const QString label = station_.Playlist().NowPlayingLabel.Get();
    broadcast_->Mp3().SetTitle(label);
    // The listen page shows the tags; a file without any by its name, as the label does.
    const NowPlayingTrack track = sequencer_->CurrentTrack();
    if (track.artist.isEmpty() && track.title.isEmpty()) {
      status_->SetNowPlaying(QString(), label);
    } else {
      status_->SetNowPlaying(track.artist, track.title);
    }
  });
  connect(broadcast_.get(), &Broadcast::ThreadError, this, [this](const QString& message) {
    station_.ReportStreamFailure(message, broadcast_->FailedPath());
  });
  // A skipped file is reported as a failure of its own, the report naming it; one that is
  // gone is reported as not found.
  connect(broadcast_.get(), &Broadcast::TrackFailed, this,
          [this](const QString& path, const QString& message) {
            if (QFileInfo(path).isFile()) {
              station_.ReportStreamFailure(message, path);
            } else {
              station_.Report().Add(ReportCategory::FileNotFound, ReportText::FileNotFound(path));
            }
          });
  connect(broadcast_.get(), &Broadcast::ListenersChanged, this, &RadioControl::ListenersChanged);
  output_->SetConnectionsPerAddress(station_.Installation().ConnectionsPerAddress,
                                    station_.Installation().AdminAddresses);
  connect(output_.get(), &RadioPortOutput::Refused, this,
          [this](const QString& line) { station_.Report().AddAlways(line); });
  station_.Listeners().SetTrackSource(
      [this] { return Playing() ? sequencer_->CurrentTrack() : NowPlayingTrack{}; });
  station_.SetTrackCommands(this);
  // The listener limit reaches the stream server when the radio next starts.
  Observable<int>& limit = station_.Listeners().StreamClientLimit;
  broadcast_->Settings().maxClients = limit.Get();
  limitObserver_ = limit.Observe([this](int n) { broadcast_->Settings().maxClients = n; });
}

RadioControl::~RadioControl() {
  station_.Listeners().StreamClientLimit.Unobserve(limitObserver_);
  station_.SetTrackCommands(nullptr);
  station_.Listeners().SetTrackSource({});
}

void RadioControl::NextTrack() {
  sequencer_->Next();
}
void RadioControl::PreviousTrack() {
  sequencer_->Previous();
}
void RadioControl::PlaySelectedRow() {
  sequencer_->PlayRow(station_.Playlist().Table().SelectedRow());
}

bool RadioControl::Playing() const {
  return broadcast_->CurrentStatus() == Broadcast::Status::Playing;
}

int RadioControl::StreamPort() const {
  return output_->Port();
}

QString RadioControl::ListenerUrl() const {
  return BareRecord::Url(station_.StationAddress.Get(), station_.Settings().Radio.Port.Get());
}

void RadioControl::StartRadio() {
  StationSettings& settings = station_.Settings();
  BroadcastSettings& out = broadcast_->Settings();
  tw::Playlist& playlist = station_.Playlist();
  out.bitrate = TextToInt(settings.Radio.Bitrate.Get());   // 1
  out.attributes.artist = settings.Radio.RadioName.Get();  // 2
  out.attributes.title = settings.Radio.RadioDisc.Get();
  out.attributes.album = settings.Radio.RadioLink.Get();
  out.attributes.genre = u"Версия "_s + settings.Radio.RadioVersion.Get();
  out.attributes.comment = station_.News().StreamComment.Get();  // the last announced news
  if (playlist.Table().Count() == 0) {                           // 3
    station_.Prompt().Error(QString::fromUtf16(kEmptyPlaylist), 2);
    return;
  }
  microphone_->ApplyAtTrackStart();  // 4 (the engine takes the formats from the file)
  Shown.PlayLamp.Set(true);          // 5
  out.port = TextToInt(settings.Radio.Port.Get());  // 6
  if (out.port < StreamOutput::kFirstPort || out.port > StreamOutput::kLastPort) {
    // "Port=abc" would listen on a port of the system's choosing while the record published
    // ":abc": the start fails as for a port that cannot be opened, and nothing is published.
    Shown.PlayLamp.Set(false);
    station_.ReportStreamFailure(QString::fromUtf16(StreamOutput::kCannotCreate), QString());
    return;
  }
  out.bitrate = TextToInt(settings.Radio.Bitrate.Get());
  out.vbr = settings.General.VBR.Get();
  out.lossless = settings.Radio.Lossless.Get();
  out.shareMode = settings.Radio.Share.Get();
  const bool idle = broadcast_->CurrentStatus() == Broadcast::Status::Idle;
  if (idle) {
    stopping_ = false;
    sequencer_->RunStarting();
  }
  // The MP3 encoding's bitrate, for every MP3 consumer alike; taken when it next starts.
  Mp3Stream::Settings mp3 = broadcast_->Mp3().CurrentSettings();
  mp3.kbps = IcecastRelay::BitrateOf(settings.Icecast.Bitrate.Get());
  broadcast_->Mp3().SetSettings(mp3);
  const Result run = broadcast_->Run();
  if (!run) {
    // "Component is Busy": the stream already runs, and nothing after the run happens again.
    station_.Prompt().Message(run.error());
    return;
  }
  watchdog_->RunStarted();
  status_->SetOnAir(true);
  if (!station_.OpenListenerServers()) {  // 7
    return;
  }
  LocalPlayers& players = station_.Players();
  players.Preview().FollowBroadcast(playlist.Player().Path(playlist.Player().CurrentIndex()));  // 8
  station_.Listeners().StartPingSupervision();                                                  // 9
  const Result bare = BareRecord::WriteBareRecord(  // 10: the address shown before step 13
      station_.Folder(), station_.StationAddress.Get(), settings.Radio.Port.Get());
  if (!bare) {
    station_.Prompt().FailureBox(bare.error());
  }
  PublishAtStart();                                                                 // 11
  station_.TimerRadio.start();                                                      // 12
  station_.StationAddress.Set(LocalAddress::LocalIPAddress());                      // 13
  station_.UpdateStationData();                                                     // 14
  station_.Report().Add(ReportCategory::RadioStarted, ReportText::RadioStarted());  // 15
  icecast_->RadioStarted();
  Shown.Status.Set(QString::fromUtf16(NowPlaying::kStarting));  // 16
  playlist.Refresh();                                           // 17
  if (settings.Radio.PlayOnStart.Get()) {                       // 18
    players.Monitor().Listen();
  }
}

void RadioControl::StopRadio() {
  station_.State().StoppedByOperator = true;  // 1
  watchdog_->OperatorStopped();
  if (!Playing()) {  // 2
    return;
  }
  station_.ReleaseListeners();  // 3, 4
  Shown.PlayLamp.Set(false);    // 5
  LocalPlayers& players = station_.Players();
  players.Monitor().StopListening();  // 6
  stopping_ = true;
  sequencer_->RunStopping();
  broadcast_->Stop();  // 7: Done follows
  icecast_->RadioStopped();
  station_.CloseListenerServers();   // 8, 9
  if (players.TrackPreview.Get()) {  // 10
    players.Preview().StopBuiltIn();
  }
  Shown.Status.Set(QString::fromUtf16(NowPlaying::kStopping));                      // 11
  station_.Report().Add(ReportCategory::RadioStopped, ReportText::RadioStopped());  // 12
  sequencer_->ResetClock();                                                         // 13
  station_.TimerRadio.stop();
  tw::Playlist& playlist = station_.Playlist();  // 14
  playlist.NowPlayingLabel.Set(QString::fromUtf16(NowPlaying::kIdleTitle));
  playlist.CurrentFileLabel.Set(QString::fromUtf16(NowPlaying::kIdlePath));
  playlist.NextTrackLabel.Set(QString::fromUtf16(NowPlaying::kIdleNext));
  players.StopMedia();  // 15
}

void RadioControl::Done() {
  stopping_ = false;
  status_->SetOnAir(false);
  status_->SetNowPlaying(QString(), QString());
  icecast_->RadioStopped();  // the stream ended by itself (the list's end, a failure)
  Shown.Position.Set(0);
  Shown.Status.Set(QString::fromUtf16(NowPlaying::kStopped));
  tw::Playlist& playlist = station_.Playlist();
  playlist.NowPlayingLabel.Set(QString::fromUtf16(NowPlaying::kIdleTitle));
  playlist.CurrentFileLabel.Set(QString::fromUtf16(NowPlaying::kIdlePath));
  sequencer_->RunEnded();
  watchdog_->StreamDone();
}

void RadioControl::ListenersChanged(const ListenerChange& change) {
  station_.ApplyStreamListenerChange(change);
  // A listener dropped as too slow is among those that went: the statistics count the new
  // ones (the server's own count never goes back, the statistics' does at a reset).
  const quint64 dropped = output_->SlowListenersDropped();
  station_.Stats().SlowListenersDropped += qint64(dropped - slowDroppedSeen_);
  slowDroppedSeen_ = dropped;
}

void RadioControl::ShowInstalledCodecs() {
  station_.Prompt().Message(Broadcast::InstalledCodecs().join(u'\n'));
}

void RadioControl::PublishAtStart() {
  station_.Publication().PublishAtStart();
}
void RadioControl::PublishFailureNotice() {
  station_.Publication().PublishFailureNotice();
}

}  // namespace tw
