/*
 * Forwards the stream server's signals as the output's own, so users of the interface need not
 * know the server.
 */
#include "broadcast/StreamServerOutput.h"

namespace tw {

StreamServerOutput::StreamServerOutput(QObject* parent) : StreamOutput(parent) {
  connect(&server_, &StreamServer::ListenerConnected, this, &StreamOutput::ListenerConnected);
  connect(&server_, &StreamServer::ListenerDisconnected, this, &StreamOutput::ListenerDisconnected);
  connect(&server_, &StreamServer::Failed, this, &StreamOutput::Failed);
}

Result StreamServerOutput::Start(int port, int maxClients) {
  // The cast keeps 16 bits, so port must lie in 0..65535.
  return server_.Start(static_cast<quint16>(port), maxClients);
}

}  // namespace tw
