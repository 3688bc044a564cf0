#pragma once

#include <QTcpServer>

#include "platform/net/IoConnection.h"

namespace tw {

class IoThreadPool;

// A listening TCP server on the main thread that hands each accepted descriptor to an I/O
// thread of a pool, so no QTcpSocket (with its buffers and notifiers) is made per
// connection. Listen, close, the backlog and the error text are QTcpServer's.
class IoTcpServer : public QTcpServer {
  Q_OBJECT
 public:
  explicit IoTcpServer(IoThreadPool& pool, QObject* parent = nullptr,
                       qint64 sendBacklogLimit = IoConnection::kSendBacklogLimit);

  IoThreadPool& Pool() { return pool_; }

 signals:
  // A new connection, parented to this server; the receiver may take it over.
  void Connected(tw::IoConnection* connection);

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  IoThreadPool& pool_;
  qint64 sendBacklogLimit_;
};

}  // namespace tw
