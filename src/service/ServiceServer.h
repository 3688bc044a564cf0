#pragma once

#include "chat/PeerServer.h"

namespace tw {

class ListenerServers;

// The service port (ServerS): the count and the now-playing record to each new connection,
// poll votes and pings from the players. No state is kept per connection; a connection is
// matched to a listener row only by its address. A connection that has sent nothing by the
// proof deadline is closed. Main thread only.
class ServiceServer : public PeerServer {
  Q_OBJECT
 public:
  explicit ServiceServer(ListenerServers& listeners, QObject* parent = nullptr);

  // Handles the bytes of one message from a connection as one text.
  void ReceiveMessage(PeerConnection& connection, const QByteArray& bytes) override;

 protected:
  void OnOpened(PeerConnection& connection) override;
  void OnReceived(PeerConnection& connection, const QByteArray& bytes) override;
  void OnClosed(PeerConnection&) override {}
  void OnFailed(PeerConnection&, int) override {}  // cleared; nothing is reported

 private:
  ListenerServers& listeners_;
};

}  // namespace tw
