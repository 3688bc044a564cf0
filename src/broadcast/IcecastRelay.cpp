/*
 * Keeps one source per stream format and drives them through a broadcast. RadioStarted builds a
 * target for each offered format, starts its source and attaches it to the encoding;
 * FormatSwitched does this or the reverse for one format while on air, and RadioStopped takes all
 * running mounts down. Events travel from a source's worker through back_ to the main thread,
 * where a current one may change the mount's connected flag and goes out through Tell.
 */
#include "broadcast/IcecastRelay.h"

#include <cstdlib>

#include <algorithm>
#include "broadcast/IcecastSource.h"
#include "platform/audio/EncodedStream.h"
#include "platform/audio/OpusStreamEncoder.h"
#include "platform/text/TextToInt.h"
#include "report/EventReport.h"
#include "report/ReportText.h"
#include "settings/StationSettings.h"

using namespace Qt::StringLiterals;

namespace tw {

namespace {

constexpr char16_t kAacUnsupported[] =
    u"AAC на сервер Icecast не отправляется ([Icecast] MountAac): библиотека источника умеет "
    u"только MP3 и Ogg";

}  // namespace

IcecastRelay::IcecastRelay(const StationSettings& settings, EventReport& report,
                           Observable<QString>& status, Encodings encodings, QObject* parent)
    : QObject(parent),
      settings_(settings),
      report_(report),
      status_(status),
      encodings_(std::move(encodings)) {
  for (Mount& m : mounts_) {
    m.source = std::make_unique<IcecastSource>(
        [this, &m](int run, IcecastSource::Event event, const QString& reason) {
          // This callback runs on a worker and may come before Start has returned the run's
          // number. Handled later on the main thread, the event finds m.run already set.
          back_.Post([this, &m, run, event, reason] {
            // If run 3 is stopped and run 4 started while a Lost of run 3 is still queued, 3 != 4
            // drops it, so it cannot clear the flag of run 4. Running() covers a stop without a
            // new start, when m.run still holds the old number.
            if (run != m.run || !m.source->Running()) {
              return;  // an event of a run already stopped
            }
            switch (event) {
              case IcecastSource::Event::Connected:
                m.connected = true;
                Tell(ReportText::IcecastConnected(m.where));
                break;
              case IcecastSource::Event::Refused:
                Tell(ReportText::IcecastRefused(reason));
                break;
              case IcecastSource::Event::Unreachable:
                Tell(ReportText::IcecastUnreachable(m.where, reason));
                break;
              case IcecastSource::Event::Lost:
                m.connected = false;
                Tell(ReportText::IcecastLost(reason));
                break;
            }
          });
        });
  }
}

IcecastRelay::~IcecastRelay() {
  for (const StreamFormat f : kStreamFormats) {
    Mount& m = mounts_[IndexOf(f)];
    // Each encoding must still exist here, as it is asked for even if its source was never
    // attached. It lets go of the source first, because the source is destroyed with mounts_.
    encodings_(f).Detach(*m.source);
    m.source->Stop();
  }
}

int IcecastRelay::BitrateOf(const QString& text) {
  const int asked = TextToInt(text);
  int best = kDefaultBitrate;
  for (const int b : kBitrates) {
    // The strict comparison keeps the earlier candidate on a tie: 104 is 8 away from both 96 and
    // 112 and gives 96, while 144 stays at the default 128 rather than 160. A value of 0 gives 64,
    // not the default.
    if (std::abs(b - asked) < std::abs(best - asked)) {
      best = b;
    }
  }
  return best;
}

QString IcecastRelay::MountOf(StreamFormat format) const {
  const auto& icecast = settings_.Icecast;
  switch (format) {
    case StreamFormat::Mp3Low:
      return icecast.MountLow.Get().trimmed();
    case StreamFormat::Aac:
      return icecast.MountAac.Get().trimmed();
    case StreamFormat::Opus:
      return icecast.MountOpus.Get().trimmed();
    case StreamFormat::Mp3:
      break;
  }
  return icecast.Mount.Get().trimmed();
}

ShoutTarget IcecastRelay::Target(StreamFormat format) const {
  const StationSettings& s = settings_;
  ShoutTarget t;
  // AAC falls under Mp3 here, but StartMount turns it away before the target reaches a source.
  t.content = format == StreamFormat::Opus ? ShoutTarget::Content::Ogg : ShoutTarget::Content::Mp3;
  t.host = s.Icecast.Host.Get().trimmed();
  t.port = s.Icecast.Port.Get();
  t.mount = MountOf(format);
  // An empty mount must stay empty, as that marks a format not sent; "live" becomes "/live", which
  // Where can append straight to the port.
  if (!t.mount.isEmpty() && !t.mount.startsWith(u'/')) {
    t.mount.prepend(u'/');
  }
  t.user = s.Icecast.User.Get().trimmed();
  t.password = s.Icecast.Password.Get();
  t.isPublic = s.Icecast.Public.Get();
  t.name = s.Radio.RadioName.Get();
  t.description = s.Radio.RadioDisc.Get();
  t.genre = s.Radio.Genre.Get();
  t.url = s.Radio.RadioLink.Get();
  // Taken from the encoding rather than the settings, so the server is told what the encoder is
  // set to now.
  const EncodedStream::Settings encoding = encodings_(format).CurrentSettings();
  t.kbps = encoding.kbps;
  t.sampleRate = format == StreamFormat::Opus ? OpusStreamEncoder::kRate : encoding.sampleRate;
  t.channels = encoding.channels;
  return t;
}

QString IcecastRelay::SettingsProblem(const ShoutTarget& t) {
  if (t.host.isEmpty()) {
    return u"не указан сервер ([Icecast] Host)"_s;
  }
  for (const QChar c : t.host) {
    if (c == u'/' || c == u':' || c.isSpace()) {
      return u"в [Icecast] Host нужно только имя или адрес сервера, без http://, порта и пути "
             u"(сейчас \""_s +
             t.host + u"\"); порт задаёт Port"_s;
    }
  }
  return QString();
}

QString IcecastRelay::Where(StreamFormat format) const {
  const ShoutTarget t = Target(format);
  return t.host + u':' + QString::number(t.port) + t.mount;
}

bool IcecastRelay::Running() const {
  // A source waiting between two attempts counts as running too; Connected tells whether a
  // connection is up.
  return std::any_of(mounts_.begin(), mounts_.end(),
                     [](const Mount& m) { return m.source->Running(); });
}

bool IcecastRelay::Connected(StreamFormat format) const {
  return mounts_[IndexOf(format)].connected;
}

bool IcecastRelay::Offered(StreamFormat format) const {
  const auto& formats = settings_.Formats;
  switch (format) {
    case StreamFormat::Mp3Low:
      return formats.Mp3Low.Get();
    case StreamFormat::Aac:
      return formats.Aac.Get();
    case StreamFormat::Opus:
      return formats.Opus.Get();
    case StreamFormat::Mp3:
      break;
  }
  return true;
}

void IcecastRelay::RadioStarted() {
  if (!settings_.Icecast.Enabled.Get()) {
    return;
  }
  // Set even if no mount starts below, so that a format switched on later can still bring its
  // mount. With Enabled off at the start it stays false, and FormatSwitched does nothing until a
  // later start.
  onAir_ = true;
  bool told = false;
  for (const StreamFormat f : kStreamFormats) {
    if (Offered(f)) {
      StartMount(f, told);
    }
  }
}

void IcecastRelay::StartMount(StreamFormat f, bool& told) {
  const ShoutTarget target = Target(f);
  // Checked before the host, so a format without a mount causes no complaint about the server
  // settings.
  if (target.mount.isEmpty()) {
    return;  // this format is not sent
  }
  if (const QString problem = SettingsProblem(target); !problem.isEmpty()) {
    if (!told) {  // the same server for every mount: one line
      Tell(ReportText::IcecastSettingsError(problem));
      told = true;
    }
    return;
  }
  if (f == StreamFormat::Aac) {
    // The source library of this system can announce MP3 and Ogg only: an AAC mount would be
    // served as MP3 and fail in the players that trust the type.
    Tell(ReportText::IcecastSettingsError(QString::fromUtf16(kAacUnsupported)));
    return;
  }
  Mount& m = mounts_[IndexOf(f)];
  m.where = Where(f);
  m.connected = false;
  m.run = m.source->Start(target);
  // Attached after Start, since the source answers Wanted() with true only while it runs.
  encodings_(f).Attach(*m.source);
}

bool IcecastRelay::StopMount(StreamFormat f) {
  Mount& m = mounts_[IndexOf(f)];
  if (!m.source->Running()) {
    return false;
  }
  encodings_(f).Detach(*m.source);
  m.source->Stop();
  // Cleared by hand: a late Lost of this run is dropped by the Running() check and could not do
  // it.
  m.connected = false;
  return true;
}

void IcecastRelay::FormatSwitched(StreamFormat format) {
  if (!onAir_) {
    return;  // the next start reads the switch
  }
  if (!Offered(format)) {
    if (StopMount(format)) {
      Tell(ReportText::IcecastDisconnected());
    }
  } else if (!mounts_[IndexOf(format)].source->Running()) {
    // A mount already running does not get here, because starting its source again would break the
    // connection.
    bool told = false;
    StartMount(format, told);
  }
}

void IcecastRelay::RadioStopped() {
  onAir_ = false;
  bool stopped = false;
  for (const StreamFormat f : kStreamFormats) {
    // StopMount must stand on the left of the ||; the other way round, the first mount stopped
    // would keep the rest from being stopped.
    stopped = StopMount(f) || stopped;
  }
  if (stopped) {
    Tell(ReportText::IcecastDisconnected());
  }
}

void IcecastRelay::Tell(const QString& line) {
  report_.AddAlways(line);
  status_.Set(line);
}

}  // namespace tw
