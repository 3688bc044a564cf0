#pragma once

#include <QByteArray>
#include <QList>
#include <unordered_map>

#include "chat/ChatDialect.h"
#include "chat/WholeMessages.h"

namespace tw {

class PeerConnection;

// The whole messages of a connection's reads. A read that filled the station's read buffer
// was cut by the station, not by the player's send, so its last message may go on in the next
// read: that message waits and the next read continues it. A message that waits is shorter
// than one read, so what waits stays bounded; Flush hands over what waits when no read came to
// continue it. Main thread only.
class ReadAssembler {
 public:
  // fullRead: the size of a read that filled the buffer.
  explicit ReadAssembler(qsizetype fullRead) : fullRead_(fullRead) {}

  // The messages of this read (after what waited from the one before) to dispatch now.
  QList<QByteArray> Take(PeerConnection* connection, const QByteArray& read,
                         WholeMessages::Port port, ChatDialect dialect);
  bool HasWaiting() const { return !waiting_.empty(); }
  // Every waiting message, with its connection; none waits afterwards.
  std::unordered_map<PeerConnection*, QByteArray> Flush();
  void Forget(PeerConnection* connection) { waiting_.erase(connection); }

 private:
  qsizetype fullRead_;
  std::unordered_map<PeerConnection*, QByteArray> waiting_;
};

}  // namespace tw
