#include "platform/net/LeanTcpServer.h"

namespace tw {

LeanTcpServer::LeanTcpServer(QObject* parent, qint64 sendBacklogLimit)
    : QTcpServer(parent), sendBacklogLimit_(sendBacklogLimit) {}

void LeanTcpServer::incomingConnection(qintptr descriptor) {
  // Nothing joins the pending list, so QTcpServer's own limit of pending connections never
  // pauses accepting.
  if (LeanTcpConnection* c = LeanTcpConnection::Adopt(descriptor, this, sendBacklogLimit_)) {
    emit Connected(c);
  }
}

}  // namespace tw
