#pragma once

#include "chat/ChatRelay.h"
#include "chat/OperatorActions.h"
#include "platform/text/Cp1251.h"
#include "support/ListenerFixture.h"

namespace tw::test {

// A station with both servers open and the report's time prefix off, so that view lines
// compare as they are.
class ChatFixture : public ListenerFixture {
 protected:
  void SetUp() override {
    ListenerFixture::SetUp();
    station->Report().AddDate.Set(false);
  }

  ChatRelay& Relay() { return station->Relay(); }
  OperatorActions& Actions() { return station->Actions(); }

  // A greeted ARCP2 player that has not identified.
  std::unique_ptr<Player> Greeted(const QString& from = QStringLiteral("127.0.0.1")) {
    auto p = ChatPlayer(from);
    EXPECT_TRUE(p->Got("#STP1"));
    return p;
  }
  // An identified player with its greeting and contact list taken.
  std::unique_ptr<Player> Listener(const QByteArray& nick, const QString& from) {
    auto p = Identified(nick, from);
    EXPECT_TRUE(WaitUntil([&] {
      return p->received.startsWith("#00CL") && p->received.endsWith(QByteArray(nick + '|'));
    }));
    p->received.clear();
    return p;
  }
  // The Id of the row with that nick (0 when there is none).
  quint64 RowId(const QString& nick) {
    const ListenerConnection* row = L().List().FirstWithNick(nick);
    return row ? row->Id : 0;
  }
  // Sends and waits until the station has dispatched the text.
  void SendAndSettle(Player& p, const QByteArray& bytes) {
    p.Send(bytes);
    Settle();
  }
};

inline QByteArray W(const QString& text) {
  return Cp1251::Encode(text);
}

}  // namespace tw::test
