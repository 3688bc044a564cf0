#include "service/ServiceServer.h"

#include "chat/Arcp.h"
#include "chat/ListenerHandlers.h"
#include "chat/ListenerServers.h"
#include "platform/text/Cp1251.h"
#include "report/EventReport.h"
#include "settings/StationSettings.h"

namespace tw {

using namespace Qt::StringLiterals;

ServiceServer::ServiceServer(ListenerServers& listeners, QObject* parent)
    : PeerServer(parent), listeners_(listeners) {}

void ServiceServer::OnOpened(PeerConnection& c) {
  // A service connection belongs to the listener of its address: once that player has
  // identified on the chat port, its service connection is no stranger to push out, even
  // before its first ping.
  if (listeners_.List().FirstWithAddress(c.Address())) {
    Proven(c);
  }
  const bool sendCount = listeners_.Settings().General.SendCountUsers.Get();
  // Opened: the count, then the record whatever UpdateID3Tags says; accepted: the count again.
  // The others hear the count only when it has changed, once per interval: thousands of
  // arrivals must not cost every connection two messages each.
  if (sendCount) {
    SendTo(c, listeners_.CountMessage());
  }
  SendTo(c,
         Arcp::NowPlayingRecord(listeners_.NowPlayingTag.Get(), listeners_.CurrentTrack(), true));
  if (sendCount) {
    SendTo(c, listeners_.CountMessage());
    listeners_.AnnounceCount(&c);
  }
}

void ServiceServer::OnReceived(PeerConnection& c, const QByteArray& bytes) {
  Proven(c);  // a player's pings and votes; a connection that says nothing is no player
  // A read of a busy station may hold several messages; each is dispatched on its own, as
  // it would have been had the station read it alone.
  ReceiveWhole(c, bytes, WholeMessages::Port::Service, listeners_.Options.Dialect.Get());
}

void ServiceServer::ReceiveMessage(PeerConnection& c, const QByteArray& bytes) {
  QString t = Cp1251::Decode(bytes);
  if (t.startsWith(u"#0PLL"_s)) {
    t.remove(0, 5);
    const QString option = Arcp::SplitField(t);
    listeners_.Handlers().CountVote(c, option);
  }
  if (listeners_.Options.PingEnabled.Get() && t.startsWith(u"#PING"_s)) {
    ListenerList& list = listeners_.List();
    if (const ListenerConnection* row = list.FirstWithAddress(c.Address())) {
      list.SetPingCounter(row->Id, u"1"_s);
    }
  }
}

}  // namespace tw
