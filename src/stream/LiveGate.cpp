/*
 * Decides which source client may feed the live input and keeps the single place on air. Admit
 * goes through the settings, the ban table, the credentials and that place, then hands out an id
 * with a new sound source; Ended with the same id frees the place. UpdateTitle shares the ban and
 * credential checks and passes on titles only for the presenter on air. One mutex covers the
 * settings, the place and both host tables; Answer uses none of them and only turns a verdict into
 * HTTP text.
 */
#include "stream/LiveGate.h"

#include "platform/audio/LiveSource.h"

using namespace Qt::StringLiterals;

namespace tw {

namespace {

// Hosts whose failures are remembered; past it those without a recent failure are forgotten,
// so a scan from many addresses cannot grow the table without bound.
constexpr std::size_t kMaxHostsRemembered = 1024;

constexpr char16_t kWrongPassword[] = u"Прямой эфир: неверный логин или пароль от %1";
constexpr char16_t kBusy[] = u"Прямой эфир: источник от %1 отклонен, в эфире %2";
// The wording itself says one minute and five attempts, so it has to change together with kBanTime
// and kMaxFailures.
constexpr char16_t kBanned[] =
    u"Прямой эфир: адрес %1 заблокирован на минуту после пяти неудачных попыток входа";

// Compares the whole of both, so the time taken tells nothing of where they differ.
bool SameSecret(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8();
  const QByteArray y = b.toUtf8();
  // Unequal lengths already leave diff nonzero, which matters because the loop wraps around a
  // shorter y and ignores the tail of a longer one: "ab" against "abab" matches in each byte
  // compared, but 2 ^ 4 = 6 keeps the result false.
  unsigned diff = unsigned(x.size() ^ y.size());
  for (qsizetype i = 0; i < x.size(); ++i) {
    diff |= unsigned(uchar(x.at(i)) ^ uchar(y.isEmpty() ? 0 : y.at(i % y.size())));
  }
  return diff == 0;
}

// Compares the whole value exactly, so a type with parameters or capitals counts as unknown.
AudioContainer ContainerOf(const QByteArray& contentType, bool* known) {
  *known = true;
  if (contentType.isEmpty() || contentType == "audio/mpeg" || contentType == "audio/mp3") {
    return AudioContainer::Mp3;  // a source that names no type sends MP3, as the oldest do
  }
  if (contentType == "audio/ogg" || contentType == "application/ogg" ||
      contentType == "audio/opus" || contentType == "audio/vorbis") {
    return AudioContainer::Ogg;
  }
  if (contentType == "audio/aac" || contentType == "audio/aacp" || contentType == "audio/x-aac") {
    return AudioContainer::Aac;
  }
  *known = false;
  return AudioContainer::Probe;
}

}  // namespace

// Replaces only the settings. A source already on air keeps its place until Ended, even when the
// new settings switch the input off.
void LiveGate::Configure(Config config) {
  std::lock_guard lock(mutex_);
  config_ = std::move(config);
}

QString LiveGate::Match(const SourceRequest::Parsed& request) const {
  if (!request.hasCredentials || request.password.isEmpty()) {
    return {};
  }
  // The presenter's own name, or "source" (what most source clients send by default) with a
  // password only one presenter has.
  QString byPassword;
  int samePassword = 0;
  for (const Account& a : config_.accounts) {
    if (a.name.isEmpty() || a.password.isEmpty()) {
      continue;
    }
    const bool password = SameSecret(request.password, a.password);
    if (password && a.name.compare(request.user, Qt::CaseInsensitive) == 0) {
      return a.name;
    }
    if (password) {
      byPassword = a.name;
      ++samePassword;
    }
  }
  // With two accounts sharing the password, samePassword is 2 and "source" matches nobody, as the
  // presenter could not be told apart.
  return request.user == u"source"_s && samePassword == 1 ? byPassword : QString();
}

bool LiveGate::IsBanned(const QString& address, Clock::time_point now) {
  const auto it = bannedUntil_.find(address);
  if (it == bannedUntil_.end()) {
    return false;
  }
  if (now < it->second) {
    return true;
  }
  // The ban is over from its end time on; the entry is dropped at the host's next request.
  bannedUntil_.erase(it);
  return false;
}

void LiveGate::NoteFailure(const QString& address, Clock::time_point now) {
  if (failures_.size() >= kMaxHostsRemembered) {
    std::erase_if(failures_, [now](const auto& entry) {
      return entry.second.empty() || now - entry.second.back() > kFailureWindow;
    });
    // All remaining hosts failed recently, so the first in key order makes room for the new one.
    if (failures_.size() >= kMaxHostsRemembered) {
      failures_.erase(failures_.begin());
    }
  }
  std::deque<Clock::time_point>& times = failures_[address];
  times.push_back(now);
  // Failures at 0, 10, 20, 30 and 61 s bring no ban, as the first is over 60 s old by then and
  // four remain. One more at 65 s makes five, and the host is refused until 125 s.
  while (!times.empty() && now - times.front() > kFailureWindow) {
    times.pop_front();
  }
  if (int(times.size()) >= kMaxFailures) {
    // The count starts afresh after the ban. times refers into this map entry and must not be used
    // past this point.
    failures_.erase(address);
    if (bannedUntil_.size() >= kMaxHostsRemembered) {
      std::erase_if(bannedUntil_, [now](const auto& entry) { return entry.second <= now; });
    }
    bannedUntil_[address] = now + kBanTime;
    Refused(QString::fromUtf16(kBanned).arg(address));
  }
}

void LiveGate::Refused(const QString& line) {
  if (events_.refused) {
    events_.refused(line);
  }
}

LiveGate::Admission LiveGate::Admit(const SourceRequest::Parsed& request, const QString& address,
                                    Clock::time_point now) {
  Admission out;
  std::lock_guard lock(mutex_);
  if (!config_.enabled) {
    out.verdict = Verdict::Closed;
    return out;
  }
  if (request.mount != config_.mount) {
    out.verdict = Verdict::NoMount;
    return out;
  }
  // Comes before the credentials, so an attempt during a ban is not noted as a failure and does
  // not prolong it.
  if (IsBanned(address, now)) {
    out.verdict = Verdict::Banned;
    return out;
  }
  const QString name = Match(request);
  if (name.isEmpty()) {
    out.verdict = Verdict::Unauthorized;
    Refused(QString::fromUtf16(kWrongPassword).arg(address));
    NoteFailure(address, now);
    return out;
  }
  // A correct login wipes the host's earlier failures, even if the source is then turned away as
  // busy or unsupported.
  failures_.erase(address);
  if (onAir_ != 0) {
    out.verdict = Verdict::Busy;
    Refused(QString::fromUtf16(kBusy).arg(address, onAirName_));
    return out;
  }
  bool known = false;
  const AudioContainer container = ContainerOf(request.contentType, &known);
  // Nothing has been reserved yet, so a refused type leaves the place on air free.
  if (!known) {
    out.verdict = Verdict::Unsupported;
    return out;
  }
  out.verdict = Verdict::Taken;
  out.id = nextId_++;
  out.source = std::make_shared<LiveSource>(container);
  // From here on other sources get Busy until Ended is called with this id, so each admitted
  // connection has to report its end.
  onAir_ = out.id;
  onAirName_ = name;
  // The mutex is still held during this call; a handler that called back into the gate would lock
  // it a second time.
  if (events_.connected) {
    events_.connected(out.id, name, address, out.source);
  }
  return out;
}

LiveGate::Verdict LiveGate::UpdateTitle(const SourceRequest::Parsed& request,
                                        const QString& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (!config_.enabled) {
    return Verdict::Closed;
  }
  if (IsBanned(address, now)) {
    return Verdict::Banned;
  }
  const QString name = Match(request);
  if (name.isEmpty()) {
    Refused(QString::fromUtf16(kWrongPassword).arg(address));
    NoteFailure(address, now);
    return Verdict::Unauthorized;
  }
  // Only the presenter on air changes the show's title (a mount of another name is no show).
  if (onAir_ == 0 || name != onAirName_ ||
      (!request.mount.isEmpty() && request.mount != config_.mount)) {
    return Verdict::NoMount;
  }
  // A request without updinfo from the presenter on air is still answered as taken, but changes no
  // title.
  if (request.updinfo && events_.title) {
    events_.title(onAir_, request.song);
  }
  return Verdict::Taken;
}

void LiveGate::Ended(quint64 id) {
  QString name;
  {
    std::lock_guard lock(mutex_);
    // 0 means nobody is on air, and an id that does not match belongs to a source that no longer
    // holds the place; neither may clear the current one.
    if (id == 0 || id != onAir_) {
      return;
    }
    name = onAirName_;
    onAir_ = 0;
    onAirName_.clear();
  }
  // Called after the lock is released, with the name copied beforehand because onAirName_ is
  // already cleared.
  if (events_.disconnected) {
    events_.disconnected(id, name);
  }
}

QByteArray LiveGate::Answer(Verdict verdict, bool expectContinue, bool metadata) {
  // extra goes in before the blank line that ends the head, so it has to bring its own CR LF. No
  // length is sent; the closing connection ends the body.
  auto plain = [](const char* status, const char* body, const char* extra = "") {
    QByteArray out = "HTTP/1.0 ";
    out += status;
    out += "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
    out += extra;
    out += "\r\n";
    out += body;
    out += "\r\n";
    return out;
  };
  switch (verdict) {
    case Verdict::Taken:
      if (metadata) {
        return "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n"
               "<?xml version=\"1.0\"?>\n<iceresponse><message>Metadata update successful"
               "</message><return>1</return></iceresponse>\n";
      }
      // A client that asked to wait holds back its sound until the interim 100 arrives; others get
      // the final 200 at once.
      return expectContinue ? "HTTP/1.1 100 Continue\r\n\r\n" : "HTTP/1.0 200 OK\r\n\r\n";
    case Verdict::Unauthorized:
      return plain("401 Unauthorized", "Authentication required",
                   "WWW-Authenticate: Basic realm=\"live\"\r\n");
    case Verdict::Busy:
      return plain("403 Forbidden", "Mountpoint in use");
    case Verdict::Banned:
      return plain("403 Forbidden", "Too many failed attempts");
    case Verdict::Closed:
      return plain("403 Forbidden", "Live input is off");
    case Verdict::NoMount:
      return plain("404 Not Found", "No such mountpoint");
    case Verdict::Unsupported:
      return plain("415 Unsupported Media Type", "Content type not supported");
  }
  return {};
}

}  // namespace tw
