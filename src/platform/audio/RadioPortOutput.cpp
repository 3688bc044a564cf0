/*
 * Puts a StreamServer behind the StreamOutput interface, passing the server's signals on as its
 * own.
 */
#include "platform/audio/RadioPortOutput.h"

using namespace Qt::StringLiterals;

namespace tw {

RadioPortOutput::RadioPortOutput(QObject* parent) : StreamOutput(parent) {
  connect(&server_, &StreamServer::ListenerConnected, this, &StreamOutput::ListenerConnected);
  connect(&server_, &StreamServer::ListenerDisconnected, this, &StreamOutput::ListenerDisconnected);
  connect(&server_, &StreamServer::Failed, this, &StreamOutput::Failed);
}

Result RadioPortOutput::Start(int port, int maxClients) {
  constexpr int kLastPort = 65535;
  // Checked before the narrowing to quint16, which would turn 65536 into 0. Port 0 is let through
  // and makes the system pick a free one.
  if (port < 0 || port > kLastPort) {
    return Result::Fail(u"Cannot create file"_s);
  }
  return server_.Start(quint16(port), maxClients);
}

}  // namespace tw
