/*
 * Builds the broadcast engine with its port output, track sequencer, microphone, Icecast relay,
 * status publisher and watchdog, joins them by signals and callbacks, and runs the start and the
 * stop in a fixed order. StartRadio() copies the settings into the engine, runs it, and goes on to
 * the listener servers, the address record and the report once the run has succeeded. StopRadio()
 * asks the engine to stop and shows the stopping state; the engine's Done event then completes the
 * stop, and also closes a stream that ended by itself. Between the two, stopping_ keeps late
 * progress events from showing the radio as playing again.
 */
#include "broadcast/RadioControl.h"

#include <QFileInfo>

#include "audience/News.h"
#include "broadcast/Broadcast.h"
#include "broadcast/DeadAirGuard.h"
#include "broadcast/FormatSettingsFollower.h"
#include "broadcast/IcecastRelay.h"
#include "broadcast/Microphone.h"
#include "broadcast/SecurePortCertificate.h"
#include "broadcast/StationStatusPublisher.h"
#include "broadcast/TrackSequencer.h"
#include "broadcast/Watchdog.h"
#include "chat/ListenerServers.h"
#include "chat/OperatorActions.h"
#include "platform/system/LocalAddress.h"
#include "platform/system/LocalPath.h"
#include "platform/text/TextToInt.h"
#include "playlist/Playlist.h"
#include "publication/BareRecord.h"
#include "publication/Publication.h"
#include "report/EventReport.h"
#include "report/ReportText.h"
#include "report/TimeText.h"
#include "settings/InstallationSettings.h"
#include "settings/StationSettings.h"
#include "station/OperatorPrompt.h"
#include "station/StationFiles.h"
#include "station/StationProfile.h"
#include "station/Statistics.h"
#include "stream/RadioPortOutput.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// OnTimerRadio() adds one second per tick, so the radio and microphone times are right only while
// this interval is one second.
constexpr int kSecondMs = 1000;

}  // namespace

// Members are built in the order of their declaration, not of this list. Shown, Options and
// StoppedByOperator stand before the private members in the class, so they exist when the
// sequencer receives them, and the output exists before the broadcast that takes it.
RadioControl::RadioControl(StationSettings& settings, const InstallationSettings& installation,
                           EventReport& report, OperatorPrompt& prompt, const StationFiles& folder,
                           StationProfile& profile, Statistics& stats, Observable<QString>& status,
                           Playlist& playlist, ListenerServers& listeners, OperatorActions& actions,
                           News& news, NowPlayingAnnouncer& announcer, Publication& publication,
                           QObject* parent)
    : QObject(parent),
      settings_(settings),
      report_(report),
      prompt_(prompt),
      folder_(folder),
      profile_(profile),
      stats_(stats),
      playlist_(playlist),
      listeners_(listeners),
      actions_(actions),
      news_(news),
      publication_(publication),
      output_(std::make_unique<RadioPortOutput>()),
      broadcast_(std::make_unique<Broadcast>(playlist.Player(), *output_)),
      microphone_(std::make_unique<tw::Microphone>(*broadcast_)),
      sequencer_(std::make_unique<TrackSequencer>(settings, report, playlist, announcer,
                                                  StoppedByOperator, *broadcast_, *microphone_,
                                                  Shown, Options)),
      icecast_(std::make_unique<IcecastRelay>(
          settings, report, status,
          [this](StreamFormat f) -> EncodedStream& { return broadcast_->Encoding(f); })),
      status_(std::make_unique<StationStatusPublisher>(settings, listeners.StreamListeners,
                                                       *output_, broadcast_->Mp3())) {
  TimerRadio.setInterval(kSecondMs);
  connect(&TimerRadio, &QTimer::timeout, this, &RadioControl::OnTimerRadio);
  connect(sequencer_.get(), &TrackSequencer::TrackForPreview, this, &RadioControl::TrackForPreview);
  // A forced restart goes through the same StartRadio() as the operator's command, with the same
  // checks. FailureNotice is read when the watchdog calls back, so a switch changed during the run
  // counts.
  watchdog_ = std::make_unique<tw::Watchdog>(
      settings, report, stats, StoppedByOperator, [this] { StartRadio(); },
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
  deadAir_ = std::make_unique<DeadAirGuard>(settings.Sound.DeadAirSeconds, microphone_->On, report,
                                            *broadcast_);
  // The present value is applied by hand and the observer carries later changes to the engine. The
  // destructor needs the kept id to remove the observer.
  broadcast_->SetCrossfade(settings.Sound.Crossfade.Get());
  crossfadeObserver_ =
      settings.Sound.Crossfade.Observe([this](int s) { broadcast_->SetCrossfade(s); });
  // After the sequencer's own handler (connected first), so the label holds the new track.
  connect(broadcast_.get(), &Broadcast::PlayItemChanged, this, &RadioControl::ShowTrackTitles);
  // The signal brings only the message; the file it concerns is asked of the broadcast when the
  // handler runs.
  connect(broadcast_.get(), &Broadcast::ThreadError, this,
          [this](const QString& message) { emit StreamFailed(message, broadcast_->FailedPath()); });
  // A skipped file is reported as a failure of its own, the report naming it; one that is
  // gone is reported as not found.
  connect(broadcast_.get(), &Broadcast::TrackFailed, this,
          [this](const QString& path, const QString& message) {
            if (LocalPath::IsFile(path)) {
              emit StreamFailed(message, path);
            } else {
              report_.Add(ReportCategory::FileNotFound, ReportText::FileNotFound(path));
            }
          });
  connect(broadcast_.get(), &Broadcast::ListenersChanged, this, &RadioControl::ListenersChanged);
  output_->SetConnectionsPerAddress(installation.ConnectionsPerAddress,
                                    installation.AdminAddresses);
  connect(output_.get(), &RadioPortOutput::Refused, this,
          [this](const QString& line) { report_.AddAlways(line); });
  // Its constructor gives the output the secure port and, when one is set, the certificate, so
  // both are in place before a first StartRadio() opens the port.
  certificate_ = std::make_unique<SecurePortCertificate>(installation, report_, *output_);
  // The sequencer keeps its last track after a run ends, so Playing() is tested here; without it a
  // stopped radio would still name that track.
  listeners_.SetTrackSource(
      [this] { return Playing() ? sequencer_->CurrentTrack() : NowPlayingTrack{}; });
  // The listener limit reaches the stream server when the radio next starts.
  Observable<int>& limit = listeners_.StreamClientLimit;
  broadcast_->Settings().maxClients = limit.Get();
  limitObserver_ = limit.Observe([this](int n) { broadcast_->Settings().maxClients = n; });
  // Built last, since its callbacks use the broadcast, the status publisher and the relay.
  formats_ = std::make_unique<FormatSettingsFollower>(
      settings,
      [this] {
        // The bitrates go to the encoders first: Refresh() reads the MP3 rate back from the
        // encoding and would otherwise publish the old one.
        ApplyBitrates();
        status_->Refresh();
      },
      [this](StreamFormat f) {
        status_->Refresh();  // the port serves it, or closes its listeners and forgets it
        icecast_->FormatSwitched(f);
      });
}

// The observed settings and the listener servers are held by reference and are not destroyed with
// this object. Their callbacks capture this, so each is withdrawn here, before the members they
// use are gone.
RadioControl::~RadioControl() {
  listeners_.StreamClientLimit.Unobserve(limitObserver_);
  settings_.Sound.Crossfade.Unobserve(crossfadeObserver_);
  listeners_.SetTrackSource({});
}

// Depends on the sequencer having filled NowPlayingLabel for the track. With the tags "A" and "B"
// the stream title is "A - B" while the status gets the two apart. With no artist and no title the
// label holds the file's name, which becomes the title beside an empty artist. One tag alone is
// enough to take the tag branch.
void RadioControl::ShowTrackTitles() {
  const QString label = playlist_.NowPlayingLabel.Get();
  broadcast_->SetStreamTitle(label);
  // The listen page shows the tags; a file without any by its name, as the label does.
  const NowPlayingTrack track = sequencer_->CurrentTrack();
  if (track.artist.isEmpty() && track.title.isEmpty()) {
    status_->SetNowPlaying(QString(), label);
  } else {
    status_->SetNowPlaying(track.artist, track.title);
  }
}

void RadioControl::SetLiveGate(LiveGate* gate) {
  output_->SetLiveGate(gate);
}

void RadioControl::ReloadCertificate() {
  certificate_->Reload();
}

const StreamOutput& RadioControl::Output() const {
  return *output_;
}

void RadioControl::NextTrack() {
  sequencer_->Next();
}
void RadioControl::PreviousTrack() {
  sequencer_->Previous();
}
// PlayRow() ignores a row outside the table, so the selection needs no check here.
void RadioControl::PlaySelectedRow() {
  sequencer_->PlayRow(playlist_.Table().SelectedRow());
}

bool RadioControl::Playing() const {
  return broadcast_->CurrentStatus() == Broadcast::Status::Playing;
}

int RadioControl::StreamPort() const {
  return output_->Port();
}

// Uses the port setting's text, not the bound port of StreamPort(): the URL exists while the radio
// is stopped, and an edited port shows here before a restart binds it.
QString RadioControl::ListenerUrl() const {
  return BareRecord::Url(profile_.Address.Get(), settings_.Radio.Port.Get());
}

void RadioControl::StartRadio() {
  StationSettings& settings = settings_;
  BroadcastSettings& out = broadcast_->Settings();
  tw::Playlist& playlist = playlist_;
  out.bitrate = TextToInt(settings.Radio.Bitrate.Get());
  out.attributes.artist = settings.Radio.RadioName.Get();
  out.attributes.title = settings.Radio.RadioDisc.Get();
  out.attributes.album = settings.Radio.RadioLink.Get();
  out.attributes.genre = u"Версия "_s + settings.Radio.RadioVersion.Get();
  out.attributes.comment = news_.StreamComment.Get();  // the last announced news
  // Refused before the play lamp is touched and before the engine is run, so there is nothing to
  // undo.
  if (playlist.Table().Count() == 0) {
    prompt_.Error(QString::fromUtf16(kEmptyPlaylist), 2);
    return;
  }
  microphone_->ApplyAtTrackStart();  // the engine takes the formats from the file
  Shown.PlayLamp.Set(true);
  out.port = TextToInt(settings.Radio.Port.Get());
  if (out.port < StreamOutput::kFirstPort || out.port > StreamOutput::kLastPort) {
    // "Port=abc" would listen on a port of the system's choosing while the record published
    // ":abc": the start fails as for a port that cannot be opened, and nothing is published.
    Shown.PlayLamp.Set(false);
    // No track is at fault, hence the empty path.
    emit StreamFailed(QString::fromUtf16(StreamOutput::kCannotCreate), QString());
    return;
  }
  out.bitrate = TextToInt(settings.Radio.Bitrate.Get());
  out.vbr = settings.General.VBR.Get();
  out.lossless = settings.Radio.Lossless.Get();
  out.shareMode = settings.Radio.Share.Get();
  // A start command may come while a run is still playing or stopping. Clearing stopping_ then
  // would let late progress show the radio as playing again, so the flags are reset only from
  // idle. RunStarting() also gives the engine its wrap setting before the run begins.
  const bool idle = broadcast_->CurrentStatus() == Broadcast::Status::Idle;
  if (idle) {
    stopping_ = false;
    sequencer_->RunStarting();
  }
  ApplyBitrates();
  const Result run = broadcast_->Run();
  if (!run) {
    // "Component is Busy": the stream already runs, and nothing after the run happens again.
    prompt_.Message(run.error());
    return;
  }
  watchdog_->RunStarted();
  // Comes after Run(), because the error of the secure port is known once the ports have been
  // opened.
  certificate_->RadioStarted();
  // Publishes the status, including the MP3 bitrate that ApplyBitrates() set before the run.
  status_->SetOnAir(true);
  if (!listeners_.OpenListenerServers()) {
    return;
  }
  emit TrackForPreview(playlist.Player().Path(playlist.Player().CurrentIndex()));
  listeners_.StartPingSupervision();
  const Result bare =
      BareRecord::WriteBareRecord(  // with the address shown before the local one below
          folder_.Folder(), profile_.Address.Get(), settings.Radio.Port.Get());
  // A record that cannot be written is shown to the operator, but the start goes on.
  if (!bare) {
    prompt_.FailureBox(bare.error());
  }
  PublishAtStart();
  TimerRadio.start();
  // From here ListenerUrl() gives the local address. The record above has already been written
  // with the earlier one, so these steps must keep their order.
  profile_.Address.Set(LocalAddress::LocalIPAddress());
  UpdateStationData();
  report_.Add(ReportCategory::RadioStarted, ReportText::RadioStarted());
  icecast_->RadioStarted();
  Shown.Status.Set(QString::fromUtf16(NowPlaying::kStarting));
  playlist.Refresh();
  if (settings.Radio.PlayOnStart.Get()) {
    emit MonitorListenRequested();
  }
}

void RadioControl::ApplyBitrates() {
  // For every consumer of each encoding alike; an encoder that runs takes its new bitrate at
  // once.
  const auto setKbps = [this](StreamFormat f, int kbps) {
    // SetSettings() takes the whole structure, so the current one is read first and just the
    // bitrate replaced; a fresh structure would reset the encoding's other settings.
    EncodedStream::Settings encoding = broadcast_->Encoding(f).CurrentSettings();
    encoding.kbps = kbps;
    broadcast_->Encoding(f).SetSettings(encoding);
  };
  const StationSettings& settings = settings_;
  // The MP3 encoding follows the Icecast bitrate, not Radio.Bitrate, which goes to the engine's
  // own settings. The status publisher reports the rate of this same encoding.
  setKbps(StreamFormat::Mp3, IcecastRelay::BitrateOf(settings.Icecast.Bitrate.Get()));
  setKbps(StreamFormat::Mp3Low, settings.Formats.Mp3LowBitrate.Get());
  setKbps(StreamFormat::Aac, settings.Formats.AacBitrate.Get());
  setKbps(StreamFormat::Opus, settings.Formats.OpusBitrate.Get());
}

void RadioControl::StopRadio() {
  // Comes before the Playing() test, so that a stop given while nothing plays, such as between a
  // failure and its forced restart, still reaches the watchdog.
  StoppedByOperator.Set(true);
  watchdog_->OperatorStopped();
  if (!Playing()) {
    return;
  }
  listeners_.ReleaseListeners();
  Shown.PlayLamp.Set(false);
  emit MonitorStopRequested();
  // Both this flag and the sequencer's must be set before Stop(): progress or a track change
  // arriving during the stop is then ignored instead of being shown as a new start.
  stopping_ = true;
  sequencer_->RunStopping();
  broadcast_->Stop();  // Done follows
  icecast_->RadioStopped();
  listeners_.CloseListenerServers();
  emit TrackPreviewStopRequested();
  Shown.Status.Set(QString::fromUtf16(NowPlaying::kStopping));
  report_.Add(ReportCategory::RadioStopped, ReportText::RadioStopped());
  // The status set above is no longer kPlaying, so ClockTick() leaves the stopped clock as it is.
  sequencer_->ResetClock();
  TimerRadio.stop();
  tw::Playlist& playlist = playlist_;
  playlist.NowPlayingLabel.Set(QString::fromUtf16(NowPlaying::kIdleTitle));
  playlist.CurrentFileLabel.Set(QString::fromUtf16(NowPlaying::kIdlePath));
  playlist.NextTrackLabel.Set(QString::fromUtf16(NowPlaying::kIdleNext));
  emit MediaStopRequested();
}

// Runs after an operator's stop as well as after a stream that ended by itself. In the first case
// StopRadio() has already told the relay and reset the labels, so those steps must bear being
// repeated.
void RadioControl::Done() {
  stopping_ = false;
  status_->SetOnAir(false);
  status_->SetNowPlaying(QString(), QString());
  icecast_->RadioStopped();  // the stream ended by itself (the list's end, a failure)
  Shown.Position.Set(0);
  Shown.Status.Set(QString::fromUtf16(NowPlaying::kStopped));
  tw::Playlist& playlist = playlist_;
  playlist.NowPlayingLabel.Set(QString::fromUtf16(NowPlaying::kIdleTitle));
  playlist.CurrentFileLabel.Set(QString::fromUtf16(NowPlaying::kIdlePath));
  sequencer_->RunEnded();
  // Last, because the watchdog holds the StartRadio() callback: a restart it asks for cannot be
  // overwritten by the resets above.
  watchdog_->StreamDone();
}

void RadioControl::ListenersChanged(const ListenerChange& change) {
  listeners_.ApplyStreamListenerChange(change);
  // A listener dropped as too slow is among those that went: the statistics count the new
  // ones (the server's own count never goes back, the statistics' does at a reset).
  const quint64 dropped = output_->SlowListenersDropped();
  // Adds the difference since the last change. With 5 seen and a server count of 7, the statistics
  // grow by 2; if they are then reset, a count of 8 adds 1, not 8. Without new drops no change is
  // announced.
  if (dropped != slowDroppedSeen_) {
    stats_.SlowListenersDropped += qint64(dropped - slowDroppedSeen_);
    slowDroppedSeen_ = dropped;
    stats_.NotifyChanged();
  }
}

void RadioControl::UpdateStationData() {
  broadcast_->Settings().bitrate = TextToInt(settings_.Radio.Bitrate.Get());
  actions_.UpdateStationData();
}

void RadioControl::OnTimerRadio() {
  ++stats_.RadioSeconds;
  if (microphone_->On.Get()) {
    ++stats_.MicrophoneSeconds;
  }
  // Shows the statistics' total, which neither the start nor the stop here sets back, so the time
  // runs on across restarts.
  RadioTime.Set(TimeText::GetTime(stats_.RadioSeconds));
}

void RadioControl::ShowInstalledCodecs() {
  prompt_.Message(Broadcast::InstalledCodecs().join(u'\n'));
}

void RadioControl::PublishAtStart() {
  publication_.PublishAtStart();
}
void RadioControl::PublishFailureNotice() {
  publication_.PublishFailureNotice();
}

}  // namespace tw
