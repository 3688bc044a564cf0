#include "broadcast/IcecastRelay.h"

#include <cstdlib>

#include "broadcast/IcecastSource.h"
#include "platform/audio/Mp3Stream.h"
#include "platform/text/TextToInt.h"
#include "report/EventReport.h"
#include "report/ReportText.h"
#include "settings/StationSettings.h"

using namespace Qt::StringLiterals;

namespace tw {

IcecastRelay::IcecastRelay(const StationSettings& settings, EventReport& report,
                           Observable<QString>& status, Mp3Stream& mp3, QObject* parent)
    : QObject(parent), settings_(settings), report_(report), status_(status), mp3_(mp3) {
  source_ = std::make_unique<IcecastSource>(
      [this](int run, IcecastSource::Event event, const QString& reason) {
        back_.Post([this, run, event, reason] {
          if (run != run_ || !source_->Running()) {
            return;  // an event of a run already stopped
          }
          switch (event) {
            case IcecastSource::Event::Connected:
              connected_ = true;
              Tell(ReportText::IcecastConnected(where_));
              break;
            case IcecastSource::Event::Refused:
              Tell(ReportText::IcecastRefused(reason));
              break;
            case IcecastSource::Event::Unreachable:
              Tell(ReportText::IcecastUnreachable(where_, reason));
              break;
            case IcecastSource::Event::Lost:
              connected_ = false;
              Tell(ReportText::IcecastLost(reason));
              break;
          }
        });
      });
}

IcecastRelay::~IcecastRelay() {
  mp3_.Detach(*source_);
  source_->Stop();
}

int IcecastRelay::BitrateOf(const QString& text) {
  const int asked = TextToInt(text);
  int best = kDefaultBitrate;
  for (const int b : kBitrates) {
    if (std::abs(b - asked) < std::abs(best - asked)) {
      best = b;
    }
  }
  return best;
}

ShoutTarget IcecastRelay::Target() const {
  const StationSettings& s = settings_;
  ShoutTarget t;
  t.host = s.Icecast.Host.Get().trimmed();
  t.port = s.Icecast.Port.Get();
  t.mount = s.Icecast.Mount.Get().trimmed();
  if (!t.mount.startsWith(u'/')) {
    t.mount.prepend(u'/');
  }
  t.user = s.Icecast.User.Get().trimmed();
  t.password = s.Icecast.Password.Get();
  t.isPublic = s.Icecast.Public.Get();
  t.name = s.Radio.RadioName.Get();
  t.description = s.Radio.RadioDisc.Get();
  t.genre = s.Radio.Genre.Get();
  t.url = s.Radio.RadioLink.Get();
  const Mp3Stream::Settings mp3 = mp3_.CurrentSettings();
  t.kbps = mp3.kbps;
  t.sampleRate = mp3.sampleRate;
  t.channels = mp3.channels;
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

QString IcecastRelay::Where() const {
  const ShoutTarget t = Target();
  return t.host + u':' + QString::number(t.port) + t.mount;
}

bool IcecastRelay::Running() const {
  return source_->Running();
}

void IcecastRelay::RadioStarted() {
  if (!settings_.Icecast.Enabled.Get()) {
    return;
  }
  const ShoutTarget target = Target();
  if (const QString problem = SettingsProblem(target); !problem.isEmpty()) {
    Tell(ReportText::IcecastSettingsError(problem));
    return;
  }
  where_ = Where();
  connected_ = false;
  run_ = source_->Start(target);
  mp3_.Attach(*source_);
}

void IcecastRelay::RadioStopped() {
  if (!source_->Running()) {
    return;
  }
  mp3_.Detach(*source_);
  source_->Stop();
  connected_ = false;
  Tell(ReportText::IcecastDisconnected());
}

void IcecastRelay::Tell(const QString& line) {
  report_.AddAlways(line);
  status_.Set(line);
}

}  // namespace tw
