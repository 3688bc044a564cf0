// The chat port's dispatch of one received text, in both dialects and with the switches
// that change it, through the real handlers and a connection without a socket. The first
// byte chooses the switches; the rest is the text.

#include <cstddef>
#include <cstdint>

#include "FuzzStation.h"
#include "chat/ChatRelay.h"
#include "chat/ListenerServers.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Station& station = fuzz::FuzzStation();
  ListenerServers& listeners = station.Listeners();
  if (size == 0) {
    return 0;
  }
  const uint8_t flags = data[0];
  ListenerOptions& o = listeners.Options;
  o.Dialect.Set((flags & 1) ? ChatDialect::Arcp1 : ChatDialect::Arcp2);
  o.ReceiveClientInfo.Set((flags & 2) == 0);
  o.UniqueNicks.Set((flags & 4) == 0);
  o.AlwaysSendContactList.Set((flags & 8) != 0);
  o.SendListOnError.Set((flags & 16) != 0);

  // A player already there, and the one whose text is dispatched.
  auto* other = new fuzz::NullPeer(QStringLiteral("10.0.0.2"));
  auto* peer = new fuzz::NullPeer(QStringLiteral("10.0.0.1"));
  listeners.Chat().Adopt(other);
  listeners.Chat().Adopt(peer);
  const QByteArray text(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  listeners.Chat().ReceiveMessage(*peer, text);
  if (flags & 32) {
    emit peer->Failed(10054);
  }
  if (flags & 64) {
    listeners.PingTick();
  }
  listeners.Chat().CloseConnection(*peer);
  listeners.Chat().CloseConnection(*other);
  listeners.List().Clear();
  // Every input starts from the same state: the chat view and the report keep what earlier
  // inputs wrote (up to their bounds), and libFuzzer, seeing each input end with more
  // allocations than frees, would take that for a leak and switch its checks off.
  station.Relay().ClearView();
  station.Report().Clear();
  fuzz::DropReleased();
  return 0;
}
