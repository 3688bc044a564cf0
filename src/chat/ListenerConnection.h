#pragma once

#include <QPointer>
#include <QString>

#include "chat/PeerConnection.h"

namespace tw {

// One row of the listener list: an identified player, bound to the chat connection that
// identified it. All values are text, as the view shows them.
struct ListenerConnection {
  quint64 Id = 0;  // the list's own handle for the row; never shown
  QString Nick;
  QString Version;
  QString Address;
  QString Colour;
  QString PingCounter = QStringLiteral("1");
  QPointer<PeerConnection> Connection;
};

}  // namespace tw
