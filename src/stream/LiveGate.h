#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "stream/SourceRequest.h"

namespace tw {

class LiveSource;

// The door of the live input on the radio port: which source client may go on air. It checks
// the presenter's credentials, lets one source at a time in, refuses a host that has failed
// too often, and tells the station of each source that came and went, each title update and
// each refusal. The stream server asks it about every source request and title update.
//
// A host that fails kMaxFailures times within kFailureWindow is refused for kBanTime after the
// last failure, whatever it sends. No text made here holds a user name or a password.
//
// Thread contract: Configure from any thread (the station's main thread); Admit, UpdateTitle
// and Ended on the stream server thread. The events are called on the stream server thread
// and must not block (they post to the station). A short mutex guards the settings and the
// source on air.
class LiveGate {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxFailures = 5;
  static constexpr std::chrono::seconds kFailureWindow{60};
  static constexpr std::chrono::seconds kBanTime{60};

  struct Account {
    QString name;
    QString password;
  };
  struct Config {
    bool enabled = false;
    QByteArray mount = "live";
    std::vector<Account> accounts;
  };
  struct Events {
    // A source is in: its presenter's name, its address and its sound.
    std::function<void(quint64 id, const QString& name, const QString& address,
                       std::shared_ptr<LiveSource> source)>
        connected;
    std::function<void(quint64 id, const QString& name)> disconnected;
    // A title the source client sent for the show on air.
    std::function<void(quint64 id, const QString& title)> title;
    // A line for the station's report.
    std::function<void(const QString& line)> refused;
  };

  enum class Verdict {
    Taken,         // 200 (or 100 Continue): the stream follows
    Unauthorized,  // 401
    Busy,          // 403: another source is on air
    Banned,        // 403: too many failures from this host
    Closed,        // 403: the live input is off
    NoMount,       // 404
    Unsupported,   // 415: a content type the decoder does not take
  };
  struct Admission {
    Verdict verdict = Verdict::Closed;
    quint64 id = 0;
    std::shared_ptr<LiveSource> source;
  };

  void Configure(Config config);
  // Not thread-safe against the server: set once before the server first runs.
  void SetEvents(Events events) { events_ = std::move(events); }

  Admission Admit(const SourceRequest::Parsed& request, const QString& address,
                  Clock::time_point now);
  Verdict UpdateTitle(const SourceRequest::Parsed& request, const QString& address,
                      Clock::time_point now);
  // The source's connection has closed (any reason).
  void Ended(quint64 id);

  // The HTTP answer to a verdict (Taken: 100 Continue when the client waits for it).
  static QByteArray Answer(Verdict verdict, bool expectContinue, bool metadata);

 private:
  // With the mutex held: the presenter's name when the credentials match one, else empty.
  QString Match(const SourceRequest::Parsed& request) const;
  // With the mutex held: whether the host is refused now; a failure noted.
  bool IsBanned(const QString& address, Clock::time_point now);
  void NoteFailure(const QString& address, Clock::time_point now);
  void Refused(const QString& line);

  mutable std::mutex mutex_;
  Config config_;
  quint64 nextId_ = 1;
  quint64 onAir_ = 0;
  QString onAirName_;
  std::map<QString, std::deque<Clock::time_point>> failures_;
  std::map<QString, Clock::time_point> bannedUntil_;
  Events events_;
};

}  // namespace tw
