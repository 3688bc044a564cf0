#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <unordered_map>
#include <vector>

#include <QHash>
#include <QTimer>

#include "chat/AdmissionLimits.h"
#include "chat/PeerConnection.h"
#include "chat/ReadAssembler.h"
#include "chat/UnprovenConnections.h"
#include "chat/WholeMessages.h"
#include "platform/Result.h"
#include "platform/net/IoSendGroup.h"
#include "platform/net/IoTcpServer.h"

namespace tw {

// What both listener servers share: a TCP server whose connections are served by the
// station's I/O threads (no QTcpSocket and its buffers per connection), the open connections in the
// order they were accepted, sends to one and to all, and closing. The subclass handles the events
// of its port. Never blocks.
class PeerServer : public QObject {
  Q_OBJECT
 public:
  explicit PeerServer(QObject* parent = nullptr);
  ~PeerServer() override;

  // Listens on every local address (IPv4 and IPv6); port 0 takes a free port. The error is
  // the system's reason.
  Result Open(quint16 port);
  // Stops listening and drops every connection (the close handling runs for each).
  void Close();
  bool IsOpen() const { return server_.isListening(); }
  // The port the server listens on (0 while closed).
  quint16 BoundPort() const { return server_.isListening() ? server_.serverPort() : 0; }

  // Takes a connection into the server (ownership too) and runs its opening, unless a limit
  // refuses it: then it is closed at once, before any greeting, and Refused is emitted. At
  // the total limit the oldest connection not yet proven a player makes room instead (it is
  // closed unheard, with Refused); players are never pushed out.
  void Adopt(PeerConnection* connection);
  void SetLimits(AdmissionLimits limits) { limits_ = std::move(limits); }
  // Open connections from the address's host (an IPv6 host by its /64).
  int ConnectionsFrom(const QString& address) const;

  // How long a connection may stay without proving itself a player (what that takes is the
  // port's own rule): a silent connection holds a descriptor that tracks and players need.
  static constexpr int kProofDeadlineMs = 30 * 1000;
  void SetProofDeadline(int ms) { proofDeadlineMs_ = ms; }

  // One send of the text, in Windows-1251. False only when the write failed.
  bool SendTo(PeerConnection& connection, const QString& text);
  // SendTo on every open connection but except; the bytes are handed once to each I/O
  // thread, with that thread's share of the connections as it stands.
  void SendToAll(const QString& text, const PeerConnection* except = nullptr);
  // Closes a connection from the station's side and runs its close handling at once.
  void CloseConnection(PeerConnection& connection);

  // Dispatches the bytes of one message (a read, or a whole message of a read) as one text.
  virtual void ReceiveMessage(PeerConnection& connection, const QByteArray& bytes) = 0;

  const std::vector<PeerConnection*>& Connections() const { return connections_; }
  int ConnectionCount() const { return static_cast<int>(connections_.size()); }

 signals:
  // After a connection's opening has run (it may be closed again already, as a banned one).
  void Accepted(PeerConnection* connection);
  // A connection closed unheard for a limit; reason as a report text.
  void Refused(const QString& address, const QString& reason);

 protected:
  virtual void OnOpened(PeerConnection& connection) = 0;
  virtual void OnReceived(PeerConnection& connection, const QByteArray& bytes) = 0;
  // Runs after the connection has left the list; it is deleted later.
  virtual void OnClosed(PeerConnection& connection) = 0;
  virtual void OnFailed(PeerConnection& connection, int code) = 0;

  // The connection has shown itself to be a player: no deadline any more, and never pushed
  // out for a newcomer.
  void Proven(PeerConnection& connection) { unproven_.Remove(&connection); }
  // Each whole message of a read, in order, to ReceiveMessage, while the connection stays
  // open; a message a full read cut off waits for the next read (or a moment, at most).
  void ReceiveWhole(PeerConnection& connection, const QByteArray& read, WholeMessages::Port port,
                    ChatDialect dialect);

 private:
  void Release(PeerConnection& connection);
  // Closes every connection past the proof deadline.
  void CloseUnproven();
  // The messages that waited for a read that did not come.
  void ReceiveWaiting();
  // The reason a new connection from address is refused; empty when it is taken in.
  QString RefusalReason(const QString& address) const;

  IoTcpServer server_;
  std::vector<PeerConnection*> connections_;
  // The same connections for a message to all: those on I/O threads by thread, the others
  // (connections of other kinds) in accept order.
  IoSendGroup group_;
  std::unordered_map<const PeerConnection*, IoConnection*> grouped_;
  std::vector<PeerConnection*> ungrouped_;
  AdmissionLimits limits_;
  QHash<QString, int> perAddress_;  // open connections by AddressKey
  UnprovenConnections unproven_;
  ReadAssembler reads_;
  QTimer waitingCheck_;
  QTimer deadlineCheck_;
  int proofDeadlineMs_ = kProofDeadlineMs;
};

}  // namespace tw
