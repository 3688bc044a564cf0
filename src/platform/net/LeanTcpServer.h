#pragma once

#include <QTcpServer>

#include "platform/net/LeanTcpConnection.h"

namespace tw {

// A listening TCP server that hands each accepted descriptor straight to a
// LeanTcpConnection, so no QTcpSocket (with its buffers) is made per connection. Listen,
// close, the backlog and the error text are QTcpServer's. Main thread only.
class LeanTcpServer : public QTcpServer {
  Q_OBJECT
 public:
  explicit LeanTcpServer(QObject* parent = nullptr,
                         qint64 sendBacklogLimit = LeanTcpConnection::kSendBacklogLimit);

 signals:
  // A new connection, parented to this server; the receiver may take it over.
  void Connected(tw::LeanTcpConnection* connection);

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  qint64 sendBacklogLimit_;
};

}  // namespace tw
