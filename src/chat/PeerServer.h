#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <unordered_map>
#include <vector>

#include <QHash>

#include "chat/AdmissionLimits.h"
#include "chat/PeerConnection.h"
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
  // refuses it: then it is closed at once, before any greeting, and Refused is emitted.
  void Adopt(PeerConnection* connection);
  void SetLimits(AdmissionLimits limits) { limits_ = std::move(limits); }
  // Open connections from the address.
  int ConnectionsFrom(const QString& address) const { return perAddress_.value(address); }

  // One send of the text, in Windows-1251. False only when the write failed.
  bool SendTo(PeerConnection& connection, const QString& text);
  // SendTo on every open connection but except; the bytes are handed once to each I/O
  // thread, with that thread's share of the connections as it stands.
  void SendToAll(const QString& text, const PeerConnection* except = nullptr);
  // Closes a connection from the station's side and runs its close handling at once.
  void CloseConnection(PeerConnection& connection);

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

 private:
  void Release(PeerConnection& connection);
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
  QHash<QString, int> perAddress_;  // open connections by address
};

}  // namespace tw
