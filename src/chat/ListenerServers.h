#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

#include "chat/Arcp.h"
#include "chat/ChatServer.h"
#include "chat/ListenerHandlers.h"
#include "chat/ListenerList.h"
#include "chat/ListenerOptions.h"
#include "chat/NowPlayingTrack.h"
#include "chat/RefusalReporter.h"
#include "chat/StreamClients.h"
#include "platform/Result.h"
#include "service/ServiceServer.h"
#include "station/Observable.h"

namespace tw {

class BanList;
class EventReport;
class InstallationSettings;
class OperatorPrompt;
class StationSettings;
class Statistics;

// The listener facet of the station: the chat and service servers, the listener list, the
// stream's client list and the counts, the ping supervision. Everything runs on the main
// thread; no call waits for a peer.
class ListenerServers : public QObject {
  Q_OBJECT
 public:
  // The default ports of the two servers (not stored in options.ini).
  static constexpr int kDefaultChatPort = 1621;
  static constexpr int kDefaultServicePort = 1622;

  ListenerServers(StationSettings& settings, const InstallationSettings& installation,
                  EventReport& report, OperatorPrompt& prompt, Statistics& stats, BanList& bans,
                  QObject* parent = nullptr);
  ~ListenerServers() override;

  // What the two servers read of the station.
  const StationSettings& Settings() const { return settings_; }
  EventReport& Report() { return report_; }
  const BanList& Bans() const { return bans_; }
  ListenerList& List() { return list_; }
  ChatServer& Chat() { return chat_; }
  ServiceServer& Service() { return service_; }

  ListenerOptions Options;

  // Unstored settings of the two servers; --chat-port and --service-port set them.
  Observable<int> ChatPort{kDefaultChatPort};
  Observable<int> ServicePort{kDefaultServicePort};

  // What a player is sent when it joins: the station information line and the chat's last
  // message (the chat relay and the operator's actions keep them); the now-playing record's
  // tag of the chosen dialect.
  Observable<QString> StationInfoLine;
  Observable<QString> LastChatMessage;
  Observable<QString> NowPlayingTag{QStringLiteral("#ID3")};

  // Listener counts: rows of the listener list, stream clients of the radio port, and the
  // count the last "@COUNT" carried (without its boost).
  Observable<int> ListenerRows{0};
  Observable<int> StreamListeners{0};
  Observable<int> ListenerCount{0};

  // 1 s: the listener ping, off until the ping supervision runs.
  QTimer TimerPing;

  // Shown state.
  StreamClients StreamClientList;  // Memo1
  Observable<QString> LastListener{QStringLiteral("Последний: -")};
  Observable<QString> PageCaption{QStringLiteral("Слушатели (0)")};

  // Broadcast start: opens the chat server, then the service server, on their ports (or the
  // ports of their service names). A failure is shown in the failure box and returned; the
  // start then goes no further.
  Result OpenListenerServers();
  // Broadcast start, later: the ping supervision runs when PingEnabled is on.
  void StartPingSupervision();
  // Broadcast stop, before the stream stops: "#RSTP" to every chat connection when
  // [Radio] DisconnectUser is on, then the listener list emptied.
  void ReleaseListeners();
  // Broadcast stop, after the stream stops: both servers closed (their connections dropped),
  // the ping supervision off.
  void CloseListenerServers();

  // The stream's listeners that came and went since the last change, in order. Each listener
  // counts as a change of its own (the report line, the record, the count announcement, the
  // user-list check), as if each had been reported alone; the shown state is set once.
  void ApplyStreamListenerChange(const ListenerChange& change);
  // The stream's listeners as a whole list, as one change.
  void StreamListenersChanged(const QStringList& clients);
  // The count is taken anew and, when it changed, "@COUNT" with the count and the boost goes
  // to every service connection: at once, or when kCountIntervalMs have passed since the last
  // announcement, so a storm of arrivals costs each connection one message per interval.
  // heardIt: a connection that has just been sent this count itself.
  void AnnounceCount(const PeerConnection* heardIt = nullptr);
  static constexpr int kCountIntervalMs = 250;
  // The count is taken anew (as AnnounceCount does) and its "@COUNT" text returned, for one
  // connection.
  QString CountMessage();
  // Enter in the boost field.
  void CountBoostEntered();
  // One tick of TimerPing.
  void PingTick();
  // The ping supervision's action on a row (only while the chat server is open).
  void DisconectUser(quint64 rowId);

  // The stream engine's client limit from "Максимум:" (0: no limit); the broadcast hands it
  // to the stream output.
  Observable<int> StreamClientLimit{0};

  // The track the now-playing record describes; until a source is set, nothing is playing.
  NowPlayingTrack CurrentTrack() const;
  void SetTrackSource(std::function<NowPlayingTrack()> source) { trackSource_ = std::move(source); }

  // The handlers of chat, requests and polls; null restores the empty ones.
  ListenerHandlers& Handlers() { return *handlers_; }
  void SetHandlers(ListenerHandlers* handlers);

  // The station data fields, as the station information sends them.
  Arcp::StationData StationData() const;

 private:
  Result OpenServer(PeerServer& server, int port, const QString& serviceName);
  // Per-address and total limits of both servers, from the installation and the descriptors
  // the process may hold.
  void ApplyAdmissionLimits();
  void SendCountToAll(const PeerConnection* heardIt = nullptr);
  // The rules of one change of the stream's listeners, whose count is now n; peak: the
  // highest count of the change so far.
  void StreamStep(int n, int& peak);
  // The shown state after a change of the stream's listeners.
  void StreamChangeDone(int peak);
  // A port or service name may change only while its server is closed.
  template <typename T>
  void GuardWhileOpen(Observable<T>& setting, PeerServer& server);

  StationSettings& settings_;
  const InstallationSettings& installation_;
  EventReport& report_;
  OperatorPrompt& prompt_;
  Statistics& stats_;
  BanList& bans_;
  ListenerList list_;
  ChatServer chat_;
  ServiceServer service_;
  ListenerHandlers emptyHandlers_;
  ListenerHandlers* handlers_ = &emptyHandlers_;
  std::function<NowPlayingTrack()> trackSource_;
  std::vector<std::function<void()>> unobserve_;
  RefusalReporter refusals_;
  QString countPending_;    // the newest "@COUNT" text, not yet sent to all
  QString countAnnounced_;  // the last one sent to all
  QElapsedTimer sinceCountSent_;
  QTimer countTimer_;
};

}  // namespace tw
