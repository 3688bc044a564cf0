// The service port's handling of one received text ("#0PLL" and "#PING"), through the real
// handlers and a connection without a socket whose address has listener rows. The first byte
// chooses the switches; the rest is the text.

#include <cstddef>
#include <cstdint>

#include "FuzzStation.h"
#include "chat/ListenerServers.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Station& station = fuzz::FuzzStation();
  ListenerServers& listeners = station.Listeners();
  if (size == 0) {
    return 0;
  }
  const uint8_t flags = data[0];
  listeners.Options.PingEnabled.Set((flags & 1) == 0);
  station.Settings().General.SendCountUsers.Set((flags & 2) == 0);

  auto* chat = new fuzz::NullPeer(QStringLiteral("10.0.0.1"));
  listeners.Chat().Adopt(chat);
  listeners.Chat().ReceiveMessage(*chat, "#USR0.6|Ann|FF0000|");
  listeners.Chat().ReceiveMessage(*chat, "#USR0.6|Bob|00FF00|");

  auto* service = new fuzz::NullPeer(QStringLiteral("10.0.0.1"));
  listeners.Service().Adopt(service);
  const QByteArray text(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  listeners.Service().ReceiveMessage(*service, text);

  listeners.Service().CloseConnection(*service);
  listeners.Chat().CloseConnection(*chat);
  listeners.List().Clear();
  station.Report().Clear();
  fuzz::DropReleased();
  return 0;
}
