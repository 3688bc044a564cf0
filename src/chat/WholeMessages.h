#pragma once

#include <QByteArray>
#include <QList>

#include "chat/ChatDialect.h"

namespace tw {

// The messages of a player that one read holds. The protocol has no framing, so a read is
// one message as long as the station keeps up; a busy station reads two or more at once.
// Where, after the last field of a message, the rest begins with a tag of the port's
// catalogue, the rest is a message of its own. A read that holds one message, or whose
// rest does not begin with a tag, is that one text unchanged.
class WholeMessages {
 public:
  enum class Port { Chat, Service };

  static QList<QByteArray> Split(const QByteArray& read, Port port, ChatDialect dialect);
};

}  // namespace tw
