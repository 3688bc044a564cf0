/*
 * Puts the stream server behind the StreamOutput interface: its signals are passed on unchanged,
 * and a start is forwarded once the port number is known to fit.
 */
#include "stream/RadioPortOutput.h"

using namespace Qt::StringLiterals;

namespace tw {

RadioPortOutput::RadioPortOutput(QObject* parent) : StreamOutput(parent) {
  connect(&server_, &StreamServer::ListenersChanged, this, &StreamOutput::ListenersChanged);
  connect(&server_, &StreamServer::ListenerConnected, this, &StreamOutput::ListenerConnected);
  connect(&server_, &StreamServer::ListenerDisconnected, this, &StreamOutput::ListenerDisconnected);
  connect(&server_, &StreamServer::Failed, this, &StreamOutput::Failed);
  connect(&server_, &StreamServer::Refused, this, &RadioPortOutput::Refused);
}

Result RadioPortOutput::Start(int port, int maxClients) {
  // The check comes before the narrowing cast: quint16(65536) is 0, which asks the system to
  // choose a port.
  if (port < 0 || port > kLastPort) {
    return Result::Fail(QString::fromUtf16(kCannotCreate));
  }
  return server_.Start(quint16(port), maxClients);
}

}  // namespace tw
