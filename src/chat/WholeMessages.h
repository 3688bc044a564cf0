#pragma once

#include <QByteArray>
#include <QList>

#include "chat/ChatDialect.h"

namespace tw {

// The messages of a player that one read holds. The protocol has no framing, so a read is
// one message as long as the station keeps up; a busy station reads two or more at once.
// A read is cut only where the bytes cannot belong to the message before: where, after the
// last field of a message of fixed form, the rest begins with a tag of the port's catalogue.
// A message whose last field is a text (the ARCP1 chat message, the personal message) takes
// the rest of the read, "|" and tags included, so a message alone in its read is never cut.
// Bytes before the first tag (the tail of a message an earlier read ended) are no message and
// are dropped, up to that tag.
class WholeMessages {
 public:
  enum class Port { Chat, Service };

  static QList<QByteArray> Split(const QByteArray& read, Port port, ChatDialect dialect);
};

}  // namespace tw
