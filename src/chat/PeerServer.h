#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <vector>

#include "chat/PeerConnection.h"
#include "platform/Result.h"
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

  // Takes a connection into the server (ownership too) and runs its opening.
  void Adopt(PeerConnection* connection);

  // One send of the text, in Windows-1251. False only when the write failed.
  bool SendTo(PeerConnection& connection, const QString& text);
  // SendTo on every open connection, in accept order; the bytes are handed once to each
  // I/O thread.
  void SendToAll(const QString& text);
  // Closes a connection from the station's side and runs its close handling at once.
  void CloseConnection(PeerConnection& connection);

  const std::vector<PeerConnection*>& Connections() const { return connections_; }
  int ConnectionCount() const { return static_cast<int>(connections_.size()); }

 signals:
  // After a connection's opening has run (it may be closed again already, as a banned one).
  void Accepted(PeerConnection* connection);

 protected:
  virtual void OnOpened(PeerConnection& connection) = 0;
  virtual void OnReceived(PeerConnection& connection, const QByteArray& bytes) = 0;
  // Runs after the connection has left the list; it is deleted later.
  virtual void OnClosed(PeerConnection& connection) = 0;
  virtual void OnFailed(PeerConnection& connection, int code) = 0;

 private:
  void Release(PeerConnection& connection);

  IoTcpServer server_;
  std::vector<PeerConnection*> connections_;
};

}  // namespace tw
