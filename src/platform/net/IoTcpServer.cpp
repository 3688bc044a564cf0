#include "platform/net/IoTcpServer.h"

#include "platform/net/IoThreadPool.h"

namespace tw {

IoTcpServer::IoTcpServer(IoThreadPool& pool, QObject* parent, qint64 sendBacklogLimit)
    : QTcpServer(parent), pool_(pool), sendBacklogLimit_(sendBacklogLimit) {}

void IoTcpServer::incomingConnection(qintptr descriptor) {
  // Nothing joins the pending list, so QTcpServer's own limit of pending connections never
  // pauses accepting.
  if (IoConnection* c = pool_.Adopt(descriptor, this, sendBacklogLimit_)) {
    emit Connected(c);
  }
}

}  // namespace tw
