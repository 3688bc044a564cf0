/*
 * Ties the chat and service ports to the station: opens and closes them, limits their connections,
 * follows the stream's listeners, announces the listener count and times out silent players. A
 * change of the stream's listeners comes in as a whole list or as single entries; both paths go
 * through StreamStep and end in StreamChangeDone. Counts pass from AnnounceCount to
 * SendCountToAll, at once or by countTimer_. PingTick ages the rows of list_ and hands the expired
 * ones to DisconectUser. Observers set up in the constructor make the menu, port and ping settings
 * act as soon as they change.
 */
#include "chat/ListenerServers.h"

#include <algorithm>
#include <climits>

#include "banlist/BanList.h"
#include "chat/ServiceTable.h"
#include "chat/UserListCheck.h"
#include "platform/system/DescriptorLimit.h"
#include "platform/text/TextToInt.h"
#include "report/EventReport.h"
#include "report/ReportText.h"
#include "settings/InstallationSettings.h"
#include "settings/StationSettings.h"
#include "station/OperatorPrompt.h"
#include "station/Statistics.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

// One tick a second makes PingCounter a count of seconds. A row starts at 1, so with a timeout of
// 30 it expires on the 29th tick unless its counter is put back.
constexpr int kPingTickMs = 1000;

// The library's refusal of a port or service change while its socket is listening.
QString CantChangeWhileOpen() {
  return u"Cannot change value while socket is active"_s;
}

}  // namespace

ListenerServers::ListenerServers(StationSettings& settings,
                                 const InstallationSettings& installation, EventReport& report,
                                 OperatorPrompt& prompt, Statistics& stats, BanList& bans,
                                 QObject* parent)
    : QObject(parent),
      settings_(settings),
      installation_(installation),
      report_(report),
      prompt_(prompt),
      stats_(stats),
      bans_(bans),
      chat_(*this, this),
      service_(*this, this),
      refusals_([this](const QString& line) { report_.AddAlways(line); }, this) {
  for (PeerServer* server :
       {static_cast<PeerServer*>(&chat_), static_cast<PeerServer*>(&service_)}) {
    // Both servers share one reporter, whose lines go into the report through AddAlways.
    connect(server, &PeerServer::Refused, &refusals_, &RefusalReporter::Refused);
  }
  ApplyAdmissionLimits();
  countTimer_.setSingleShot(true);
  connect(&countTimer_, &QTimer::timeout, this, [this] { SendCountToAll(); });
  connect(&list_, &ListenerList::Changed, this, [this] { ListenerRows.Set(list_.Count()); });
  TimerPing.setInterval(kPingTickMs);
  connect(&TimerPing, &QTimer::timeout, this, &ListenerServers::PingTick);

  Options.Dialect.Observe(
      [this](ChatDialect dialect) { NowPlayingTag.Set(NowPlayingTagFor(dialect)); });
  Options.PingEnabled.Observe([this](bool on) {
    if (on) {
      TimerPing.start();
    } else {
      TimerPing.stop();
    }
  });
  Options.ChatMenu.Observe([this](bool checked) {
    if (!checked) {
      chat_.Close();
    } else if (const Result r = OpenServer(chat_, ChatPort, Options.ChatServiceName); !r) {
      prompt_.FailureBox(r.error());
    }
  });
  Options.ServiceMenu.Observe([this](bool checked) {
    if (!checked) {
      service_.Close();
    } else if (const Result r = OpenServer(service_, ServicePort, Options.ServiceServiceName); !r) {
      prompt_.FailureBox(r.error());
    }
  });
  GuardWhileOpen(ChatPort, chat_);
  GuardWhileOpen(Options.ChatServiceName, chat_);
  GuardWhileOpen(ServicePort, service_);
  GuardWhileOpen(Options.ServiceServiceName, service_);

  Observable<QString>& maxUsers = settings_.Users.MaxUsers;
  // An empty text leaves the last limit standing instead of being read as a number.
  const auto applyLimit = [this](const QString& text) {
    if (!text.isEmpty()) {
      StreamClientLimit.Set(TextToInt(text));
    }
  };
  // Run once by hand for the value already set; the observer below takes care of later changes.
  applyLimit(maxUsers.Get());
  const int limitId = maxUsers.Observe(applyLimit);
  unobserve_.push_back([&maxUsers, limitId] { maxUsers.Unobserve(limitId); });
}

// The undo calls run in the destructor body, while Options and the other members they refer to
// still exist.
ListenerServers::~ListenerServers() {
  for (const auto& undo : unobserve_) {
    undo();
  }
}

// Lets a port or service name change only while its server is closed. With the server open on
// 7000, a change to 8000 is set back to 7000 and the operator gets a failure box. Both values are
// held by shared_ptr because the observer uses them long after this function has returned.
template <typename T>
void ListenerServers::GuardWhileOpen(Observable<T>& setting, PeerServer& server) {
  // The value the server was last allowed to take; a refused change is put back.
  auto applied = std::make_shared<T>(setting.Get());
  auto restoring = std::make_shared<bool>(false);
  const int id = setting.Observe([this, &setting, &server, applied, restoring](const T& value) {
    // Putting the old value back notifies this same observer again; the flag keeps that call from
    // starting another restore and another box.
    if (*restoring) {
      return;
    }
    if (!server.IsOpen()) {
      *applied = value;
      return;
    }
    *restoring = true;
    setting.Set(*applied);
    *restoring = false;
    prompt_.FailureBox(CantChangeWhileOpen());
  });
  // Station-owned settings outlive this facet; its own options die with it.
  unobserve_.push_back([&setting, id] { setting.Unobserve(id); });
}

// A server already open counts as success, so a repeated call does no harm. A service name, if
// given, takes precedence over the port number, and an unknown name fails rather than falling back
// to it.
Result ListenerServers::OpenServer(PeerServer& server, int port, const QString& serviceName) {
  if (server.IsOpen()) {
    return Result::Ok();
  }
  if (!serviceName.isEmpty()) {
    const std::optional<quint16> named = ServiceTable::TcpPort(serviceName);
    if (!named) {
      return Result::Fail(u"Service \""_s + serviceName + u"\" not found"_s);
    }
    port = *named;
  }
  // Must come before the cast: as a quint16, 65536 would turn into 0.
  if (port < 0 || port > 65535) {
    return Result::Fail(u"Invalid port "_s + QString::number(port));
  }
  return server.Open(static_cast<quint16>(port));
}

void ListenerServers::ApplyAdmissionLimits() {
  // Descriptors kept back for what else the station opens: the stream's listeners (a third
  // of the rest: one per player beside its chat and service connections), the tracks, the
  // files of a fixed name, the encoder and the players.
  constexpr long kFileReserve = 64;
  const long limit = DescriptorLimit::Soft();
  // With a soft limit of 1024 this is 1024 - 64 - 341 = 619, and each of the two servers gets
  // half, 309. Under a very low limit the difference is negative and becomes 0; the clamp below
  // then still allows one connection per server.
  const long forServers = std::max(0L, limit - kFileReserve - limit / 3);
  AdmissionLimits limits;
  limits.perAddress = installation_.ConnectionsPerAddress;
  limits.total = static_cast<int>(std::clamp(forServers / 2, 1L, long(INT_MAX)));
  limits.exempt = [this](const QString& address) { return installation_.IsAdminAddress(address); };
  chat_.SetLimits(limits);
  service_.SetLimits(limits);
}

// The limits are worked out again in case they have changed since construction. The service port
// is tried only once the chat port is open, and if it fails the chat port stays open. Either
// failure shows one box and is also returned.
Result ListenerServers::OpenListenerServers() {
  ApplyAdmissionLimits();
  Result opened = OpenServer(chat_, ChatPort, Options.ChatServiceName);
  if (opened) {
    opened = OpenServer(service_, ServicePort, Options.ServiceServiceName);
  }
  if (!opened) {
    prompt_.FailureBox(opened.error());
  }
  return opened;
}

void ListenerServers::StartPingSupervision() {
  if (Options.PingEnabled.Get()) {
    TimerPing.start();
  }
}

// The stop message depends on the setting, but the rows are cleared in either case. Connections
// are not closed here.
void ListenerServers::ReleaseListeners() {
  if (settings_.Radio.DisconnectUser.Get() && chat_.ConnectionCount() > 0) {
    chat_.SendToAll(Arcp::StopListening());
  }
  list_.Clear();
}

void ListenerServers::CloseListenerServers() {
  chat_.Close();
  service_.Close();
  // A later start's connections have heard no count yet.
  countTimer_.stop();
  countPending_.clear();
  // Left in place, an unchanged count would equal the announced one and SendCountToAll would skip
  // it for the new connections.
  countAnnounced_.clear();
  TimerPing.stop();
}

void ListenerServers::StreamListenersChanged(const QStringList& clients) {
  StreamClientList.Replace(clients);
  int peak = 0;
  StreamStep(StreamClientList.Count(), peak);
  // An empty stream list drops nobody; without this test it would remove every row.
  if (Options.CheckUserList.Get() && StreamClientList.Count() >= 1) {
    // No message; their connections stay open.
    list_.RemoveAddresses(
        [this](const QString& address) { return !StreamClientList.Contains(address); });
  }
  StreamChangeDone(peak);
}

// Takes the entries one at a time, so a short rise still counts for the peak: from 10 listeners,
// one joining and one leaving ends at 10 with a peak of 11. Entries that Apply turns down are
// neither reported nor passed on. Changed is emitted once, with the accepted entries.
void ListenerServers::ApplyStreamListenerChange(const ListenerChange& change) {
  ListenerChange applied;
  applied.entries.reserve(change.entries.size());
  UserListCheck check;
  int peak = 0;
  for (const ListenerChange::Entry& entry : change.entries) {
    // Has to be read before Apply, which may change the answer; the check compares before and
    // after.
    const bool had = StreamClientList.Contains(entry.address);
    if (!StreamClientList.Apply(entry)) {
      continue;
    }
    applied.entries.push_back(entry);
    const int n = StreamClientList.Count();
    check.Step(entry.address, had, StreamClientList.Contains(entry.address), n);
    StreamStep(n, peak);
  }
  if (applied.IsEmpty()) {
    return;
  }
  emit StreamClientList.Changed(applied);
  // The steps were gathered in check so that the rows are walked once here, not once per entry.
  if (Options.CheckUserList.Get() && check.Checks()) {
    list_.RemoveAddresses(
        [&](const QString& address) { return check.Drops(address, StreamClientList); });
  }
  StreamChangeDone(peak);
}

// Call it after StreamClientList has changed, since the announced count may be read from that
// list.
void ListenerServers::StreamStep(int n, int& peak) {
  report_.Add(ReportCategory::ListenersChanged, ReportText::ListenersChanged());
  peak = std::max(peak, n);
  if (settings_.General.SendCountUsers.Get()) {
    AnnounceCount();
  }
}

void ListenerServers::StreamChangeDone(int peak) {
  const int n = StreamClientList.Count();
  StreamListeners.Set(n);
  // peak is the highest count on the way, not the final n, and only a new record notifies the
  // statistics.
  if (peak > stats_.PeakListeners) {
    stats_.PeakListeners = peak;
    stats_.NotifyChanged();
  }
  PageCaption.Set(u"Слушатели ("_s + QString::number(n) + u')');
}

// Also updates ListenerCount, with the count before the boost: 12 listeners and a boost of "5"
// show 12 there, while the message carries 17.
QString ListenerServers::CountMessage() {
  const int count = Options.CountFrom.Get() == CountSource::RadioListeners
                        ? StreamClientList.Count()
                        : chat_.ConnectionCount();
  ListenerCount.Set(count);
  return Arcp::Count(TextToInt(Options.CountBoost.Get()) + count);
}

// Keeps sends at least kCountIntervalMs apart. The message is rebuilt on every call, so when the
// timer fires the newest count goes out and those between are dropped. heardIt is left out of an
// immediate send only; a delayed one goes to every service connection.
void ListenerServers::AnnounceCount(const PeerConnection* heardIt) {
  countPending_ = CountMessage();
  if (countTimer_.isActive()) {
    return;  // goes out with the interval's end
  }
  if (!sinceCountSent_.isValid() || sinceCountSent_.elapsed() >= kCountIntervalMs) {
    SendCountToAll(heardIt);
  } else {
    countTimer_.start(static_cast<int>(kCountIntervalMs - sinceCountSent_.elapsed()));
  }
}

void ListenerServers::SendCountToAll(const PeerConnection* heardIt) {
  // If the count goes from 12 to 13 and back to 12 within one interval, the pending text equals
  // the announced one and nothing is sent.
  if (countPending_.isEmpty() || countPending_ == countAnnounced_) {
    return;  // every connection has this count already
  }
  service_.SendToAll(countPending_, heardIt);
  countAnnounced_ = countPending_;
  sinceCountSent_.start();
}

void ListenerServers::CountBoostEntered() {
  if (!Options.CountBoost.Get().isEmpty() && settings_.General.SendCountUsers.Get()) {
    AnnounceCount();
  }
}

void ListenerServers::PingTick() {
  // The Ids are copied first because a disconnect can remove rows through ChatServer::OnClosed,
  // which would invalidate a walk over the rows themselves.
  std::vector<quint64> ids;
  ids.reserve(list_.Rows().size());
  for (const ListenerConnection& row : list_.Rows()) {
    ids.push_back(row.Id);
  }
  for (const quint64 id : ids) {
    const ListenerConnection* row = list_.Find(id);
    if (!row) {
      continue;  // gone with a connection closed earlier in this walk
    }
    const int counter = TextToInt(row->PingCounter) + 1;
    list_.SetPingCounter(id, QString::number(counter));
    if (counter >= Options.PingTimeout.Get()) {
      DisconectUser(id);
      // Matters when the row is still there, for instance because its connection was left open. If
      // the close has already taken it out, Remove finds no such Id.
      if (Options.RemoveOnTimeout.Get()) {
        list_.Remove(id);
      }
    }
  }
}

// Does nothing, not even a report line, for a row that is gone or while the chat port is closed.
// Otherwise the timeout is reported, and the options decide whether the service connections hear
// of it and whether the player is cut off.
void ListenerServers::DisconectUser(quint64 rowId) {
  const ListenerConnection* row = list_.Find(rowId);
  if (!row || !chat_.IsOpen()) {
    return;
  }
  const ListenerConnection copy = *row;  // the close below may remove the row
  report_.Add(ReportCategory::PingTimeout, ReportText::PingTimeout(copy.Nick));
  if (Options.NotifyServiceOnTimeout.Get()) {
    service_.SendToAll(Arcp::PingTimedOut(copy.Address));
  }
  // Connection is a QPointer and reads as null once its object is destroyed, so it is tested
  // before use.
  if (Options.DisconnectOnTimeout.Get() && copy.Connection) {
    chat_.CloseConnection(*copy.Connection);
  }
}

NowPlayingTrack ListenerServers::CurrentTrack() const {
  return trackSource_ ? trackSource_() : NowPlayingTrack{};
}

// Null puts the empty set back, so the dispatch can call the handlers without a test. The pointer
// is only stored, so the handlers must outlive their stay here.
void ListenerServers::SetHandlers(ListenerHandlers* handlers) {
  handlers_ = handlers ? handlers : &emptyHandlers_;
}

Arcp::StationData ListenerServers::StationData() const {
  const StationSettings::RadioSection& radio = settings_.Radio;
  // Filled by position, so the order must match the fields of Arcp::StationData.
  return {radio.RadioName.Get(), radio.RadioDisc.Get(), radio.RadioLink.Get(),
          radio.RadioVersion.Get()};
}

}  // namespace tw
