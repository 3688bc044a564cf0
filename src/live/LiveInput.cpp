#include "live/LiveInput.h"

#include <QDir>
#include <mutex>

#include "broadcast/Broadcast.h"
#include "broadcast/NowPlayingAnnouncer.h"
#include "broadcast/RadioControl.h"
#include "broadcast/StationStatusPublisher.h"
#include "broadcast/TrackSequencer.h"
#include "live/ShowRecorder.h"
#include "platform/audio/LiveSource.h"
#include "report/EventReport.h"
#include "report/TimeText.h"

using namespace Qt::StringLiterals;

namespace tw {

namespace {

constexpr int kTickMs = 100;
// The longest fade (the crossfade's 10 s) and a margin: past it the source is let go anyway.
constexpr int kMaxFadeOutMs = 12000;
// What the listen page shows as the title of a show that has sent none.
constexpr char16_t kLiveTitle[] = u"Прямой эфир";

}  // namespace

// The gate's events come from the stream server's thread; they reach the facet only while it
// lives (the server may outlive it by a moment at exit).
struct LiveInput::Relay {
  std::mutex mutex;
  LiveInput* target = nullptr;

  template <typename Fn>
  void Post(Fn fn) {
    std::lock_guard lock(mutex);
    if (target != nullptr) {
      target->wake_.Post([fn = std::move(fn), t = target] { fn(t); });
    }
  }
};

LiveInput::LiveInput(EventReport& report, RadioControl& radio, NowPlayingAnnouncer& announcer,
                     const QString& stationFolder, const Observable<int>& deadAirSeconds,
                     QObject* parent)
    : QObject(parent),
      report_(report),
      radio_(radio),
      announcer_(announcer),
      stationFolder_(stationFolder),
      deadAirSeconds_(deadAirSeconds),
      recorder_(std::make_unique<ShowRecorder>()),
      relay_(std::make_shared<Relay>()) {
  relay_->target = this;
  LiveGate::Events events;
  std::shared_ptr<Relay> relay = relay_;
  events.connected = [relay](quint64 id, const QString& name, const QString&,
                             std::shared_ptr<LiveSource> source) {
    relay->Post([id, name, source](LiveInput* t) { t->OnConnected(id, name, source); });
  };
  events.disconnected = [relay](quint64 id, const QString& name) {
    relay->Post([id, name](LiveInput* t) { t->OnDisconnected(id, name); });
  };
  events.title = [relay](quint64 id, const QString& title) {
    relay->Post([id, title](LiveInput* t) { t->OnTitle(id, title); });
  };
  events.refused = [relay](const QString& line) {
    relay->Post([line](LiveInput* t) { t->report_.AddAlways(line); });
  };
  gate_.SetEvents(std::move(events));
  radio_.SetLiveGate(&gate_);

  Settings.Enabled.Observe([this](bool) { Configure(); });
  Settings.Mount.Observe([this](const QString&) { Configure(); });
  Settings.Presenters.Observe([this](const std::vector<LivePresenter>&) { Configure(); });
  radio_.Stream().Mp3().Attach(*recorder_);
  // A track the playlist starts while the show waits for its first sound (or fades in) is no
  // title of the show: the show's titles go back over the track's.
  connect(&radio_.Stream(), &Broadcast::PlayItemChanged, this, [this] {
    if (onAir_) {
      ShowTitles();
    }
  });
  Settings.Record.Observe([this](bool) { ApplyRecording(); });
  Settings.RecordWhat.Observe([this](const QString&) { ApplyRecording(); });
  Settings.RecordFolder.Observe([this](const QString&) { ApplyRecording(); });
  ticker_.setInterval(kTickMs);
  connect(&ticker_, &QTimer::timeout, this, &LiveInput::OnTick);
  Configure();
}

LiveInput::~LiveInput() {
  {
    std::lock_guard lock(relay_->mutex);
    relay_->target = nullptr;
  }
  if (source_) {
    source_->Abort();
  }
  radio_.Stream().Mp3().Detach(*recorder_);
}

QString LiveInput::RecordingFile() const {
  return recorder_->CurrentFile();
}

QString LiveInput::RecordFolder() const {
  const QString folder = Settings.RecordFolder.Get().trimmed();
  return folder.isEmpty() ? QDir(stationFolder_).filePath(u"records"_s) : folder;
}

void LiveInput::ApplyRecording() {
  const bool all = Settings.RecordWhat.Get() == QStringView(LiveSettings::kRecordAll);
  const bool wanted = Settings.Record.Get() && (all || onAir_);
  if (recorder_->Recording()) {
    recorder_->End();  // a change of what or where starts a new file
  }
  if (wanted) {
    recorder_->Begin(RecordFolder(), all ? ShowRecorder::Split::Hourly : ShowRecorder::Split::None);
  }
}

void LiveInput::Configure() {
  LiveGate::Config config;
  config.enabled = Settings.Enabled.Get();
  QString mount = Settings.Mount.Get().trimmed();
  while (mount.startsWith(u'/')) {
    mount.remove(0, 1);
  }
  config.mount = mount.toUtf8();
  for (const LivePresenter& p : Settings.Presenters.Get()) {
    config.accounts.push_back({p.name, p.password});
  }
  gate_.Configure(std::move(config));
}

void LiveInput::OnConnected(quint64 id, const QString& name, std::shared_ptr<LiveSource> source) {
  if (source_) {
    source_->Abort();  // the gate lets one in at a time; one still held here is over
  }
  id_ = id;
  name_ = name;
  source_ = std::move(source);
  onAir_ = false;
  LiveTitle.Set(QString());
  report_.AddAlways(QString::fromUtf16(kConnected).arg(name));
  if (Settings.TakeAir.Get()) {
    TakeAir();
  } else {
    WaitingName.Set(name);
  }
}

void LiveInput::TakeAir() {
  if (!source_ || onAir_) {
    return;
  }
  onAir_ = true;
  WaitingName.Set(QString());
  since_ = QDateTime::currentDateTimeUtc();
  LiveName.Set(name_);
  LiveTime.Set(TimeText::GetTime(0));
  radio_.Stream().SetLive(source_);
  ShowTitles();
  if (Settings.RecordWhat.Get() != QStringView(LiveSettings::kRecordAll)) {
    ApplyRecording();  // a file for this show
  }
  ticker_.start();
}

void LiveInput::EndLive() {
  if (!source_) {
    return;
  }
  const std::shared_ptr<LiveSource> leaving = source_;
  const bool wasOnAir = onAir_;
  HandBack();
  if (!wasOnAir || radio_.Stream().LiveOnAir() != leaving) {
    leaving->Abort();  // the stream server closes its connection; the report line follows then
    return;
  }
  // The presenter fades out as the playlist fades in: cut at once, the sound would drop to
  // silence first. The connection closes once the engine has let the source go.
  auto* watch = new QTimer(this);
  watch->setInterval(kTickMs);
  auto waited = std::make_shared<int>(0);
  connect(watch, &QTimer::timeout, this, [this, watch, leaving, waited] {
    *waited += kTickMs;
    if (radio_.Stream().LiveOnAir() != leaving || *waited >= kMaxFadeOutMs) {
      leaving->Abort();
      watch->deleteLater();
    }
  });
  watch->start();
}

void LiveInput::OnDisconnected(quint64 id, const QString& name) {
  report_.AddAlways(QString::fromUtf16(kDisconnected).arg(name));
  if (id == id_) {
    HandBack();
    source_.reset();
    id_ = 0;
    name_.clear();
  }
}

void LiveInput::OnTitle(quint64 id, const QString& title) {
  if (id != id_) {
    return;
  }
  LiveTitle.Set(title);
  if (onAir_) {
    ShowTitles();
  }
}

void LiveInput::HandBack() {
  WaitingName.Set(QString());
  if (!onAir_) {
    return;
  }
  onAir_ = false;
  ticker_.stop();
  radio_.Stream().SetLive(nullptr);
  if (Settings.RecordWhat.Get() != QStringView(LiveSettings::kRecordAll)) {
    ApplyRecording();  // the show's file ends
  }
  LiveName.Set(QString());
  LiveLevel.Set(0);
  LiveTime.Set(TimeText::GetTime(0));
  LiveTitle.Set(QString());
  if (radio_.Playing()) {
    radio_.ShowTrackTitles();
    announcer_.AnnounceTrackStart(radio_.Tracks().CurrentTrack());
  }
}

void LiveInput::ShowTitles() {
  const QString song = LiveTitle.Get();
  radio_.Stream().SetStreamTitle(song.isEmpty() ? name_ : name_ + u" - "_s + song);
  radio_.Status().SetNowPlaying(name_, song.isEmpty() ? QString::fromUtf16(kLiveTitle) : song);
  NowPlayingTrack track;
  track.artist = name_;
  track.title = song.isEmpty() ? QString::fromUtf16(kLiveTitle) : song;
  announcer_.AnnounceTrackStart(track);
}

void LiveInput::OnTick() {
  if (!source_ || !onAir_) {
    return;
  }
  LiveLevel.Set(source_->Level());
  if (const QString error = recorder_->TakeError(); !error.isEmpty()) {
    report_.AddAlways(error);
  }
  LiveTime.Set(TimeText::GetTime(int(since_.secsTo(QDateTime::currentDateTimeUtc()))));
  QString title;
  if (source_->TakeTitle(&title)) {
    OnTitle(id_, title);
  }
  const int deadAir = deadAirSeconds_.Get();
  if (deadAir > 0 && source_->SilentSeconds() >= deadAir) {
    report_.AddAlways(QString::fromUtf16(kSilent).arg(name_).arg(deadAir));
    EndLive();
  }
}

}  // namespace tw
