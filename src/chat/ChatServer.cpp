/*
 * Turns the events of a chat connection (opened, received, closed, failed) into greetings,
 * listener rows and calls on the installed handlers. Received bytes go from OnReceived through
 * ReceiveWhole to ReceiveMessage, are decoded from Cp1251 and then walk the tests of Dispatch. The
 * dialect is read from the options at each event, not kept per connection, so a change also
 * applies to players already connected. ListenerServers holds the state used here: options, rows,
 * bans, report and handlers. Identify adds a row and, under ARCP2, OnClosed takes it out again.
 */
#include "chat/ChatServer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QRandomGenerator>

#include "banlist/BanList.h"
#include "chat/Arcp.h"
#include "chat/ListenerHandlers.h"
#include "chat/ListenerServers.h"
#include "platform/text/Cp1251.h"
#include "report/EventReport.h"
#include "report/ReportText.h"
#include "settings/StationSettings.h"

namespace tw {

using namespace Qt::StringLiterals;

ChatServer::ChatServer(ListenerServers& listeners, QObject* parent)
    : PeerServer(parent), listeners_(listeners) {}

bool ChatServer::ExpectsIdentification() const {
  // Only ARCP2 players identify, and only while the station reads what they send of it.
  return listeners_.Options.Dialect.Get() == ChatDialect::Arcp2 &&
         listeners_.Options.ReceiveClientInfo.Get();
}

QString ChatServer::ContactList() const {
  return Arcp::ContactList(listeners_.List().Nicks());
}

// Under ARCP2 the first message goes out before the ban check, so a banned player gets it too,
// followed by the ban tag and the notice. An ARCP2 opening writes no report line here; Identify
// writes it once nick and version are known.
void ChatServer::OnOpened(PeerConnection& c) {
  ListenerOptions& options = listeners_.Options;
  const bool arcp2 = options.Dialect.Get() == ChatDialect::Arcp2;
  if (arcp2) {
    SendTo(c, Arcp::Stp1());
  }
  if (listeners_.Bans().Find(c.Address())) {
    SendTo(c, Arcp::BanTag(options.Ban.Get()));
    SendTo(c, Arcp::BannedNotice(options.Notices.NoticeBanned.Get()));
    CloseConnection(c);
  }
  if (arcp2) {
    return;
  }
  // ARCP1: the greeting (sends on a refused connection do nothing), then the report line.
  const StationSettings& settings = listeners_.Settings();
  if (settings.General.UpdateID3Tags.Get()) {
    SendTo(c, Arcp::NowPlayingRecord(listeners_.NowPlayingTag.Get(), listeners_.CurrentTrack(),
                                     false));
  }
  if (settings.General.SendInfoRadio.Get()) {
    SendTo(c, Arcp::StationInfoHtml(listeners_.StationData()));
  }
  if (settings.Chat.SendLastMessage.Get()) {
    SendTo(c, Arcp::LastMessage(listeners_.LastChatMessage.Get()));
  }
  listeners_.Report().Add(ReportCategory::UserConnected, ReportText::ClientConnected(c.Address()));
}

void ChatServer::OnReceived(PeerConnection& c, const QByteArray& bytes) {
  // With no identification to wait for, the first bytes are the proof, whatever they hold.
  // Otherwise the call is left to Identify.
  if (!ExpectsIdentification()) {
    Proven(c);
  }
  // A read of a busy station may hold several messages; each is dispatched on its own, as
  // it would have been had the station read it alone.
  ReceiveWhole(c, bytes, WholeMessages::Port::Chat, listeners_.Options.Dialect.Get());
}

void ChatServer::ReceiveMessage(PeerConnection& c, const QByteArray& bytes) {
  Dispatch(c, Cp1251::Decode(bytes));
}

// The tests are not exclusive: after a handler returns, the rest still run on t, and only a true
// from a "#M" handler ends the walk early. They compare prefixes, so under ARCP2 a text starting
// with "#POLL" passes the "#P" test and goes to PrivateMessage.
void ChatServer::Dispatch(PeerConnection& c, QString t) {
  ListenerOptions& options = listeners_.Options;
  ListenerHandlers& handlers = listeners_.Handlers();
  if (options.Dialect.Get() == ChatDialect::Arcp2) {
    if (t.startsWith(u"#CLNT"_s)) {
      Handshake(c, t);
    }
    if (options.ReceiveClientInfo.Get()) {
      if (t.startsWith(u"#USR"_s)) {
        // Takes the tag and three fields off t, so the tests below see what follows the colour.
        Identify(c, t);
      }
      if (t.startsWith(u"#M"_s) && handlers.ChatMessage(c, t)) {
        return;  // an empty message refused: nothing more of this text
      }
      if (t.startsWith(u"#P"_s)) {
        handlers.PrivateMessage(c, t);
      }
    }
  } else {
    if (t.startsWith(u"#M"_s) && handlers.ChatMessageArcp1(c, t)) {
      return;
    }
    if (t.startsWith(u"#POLL"_s)) {
      handlers.PollVoteArcp1(c, t);
    }
    if (t.startsWith(u"#CFG"_s)) {
      handlers.ClientConfig(c, t);
    }
  }
  // Both dialects, every test in this order on the text as the earlier handlers left it.
  // "#NEXTADMIN" also passes the "#NEXT" test: it counts as a request too.
  using Handler = void (ListenerHandlers::*)(PeerConnection&, QString&);
  static constexpr std::pair<const char16_t*, Handler> kBothDialects[] = {
      {u"#CRASH", &ListenerHandlers::Crash},
      {u"#NEXTADMIN", &ListenerHandlers::NextAdmin},
      {u"#BACKADMIN", &ListenerHandlers::BackAdmin},
      {u"#GET", &ListenerHandlers::PlayRow},
      {u"#VOTE", &ListenerHandlers::TrackVote},
      {u"#FDJ", &ListenerHandlers::OperatorMessage},
      {u"#NEXT", &ListenerHandlers::NextTrackRequest},
      {u"#RQQL", &ListenerHandlers::QualityRequest},
  };
  for (const auto& [tag, handler] : kBothDialects) {
    if (t.startsWith(QStringView(tag))) {
      (handlers.*handler)(c, t);
    }
  }
}

// mid(5) skips "#CLNT", so exactly "#CLNTARCP2" is accepted and one more character makes it a
// refusal. A refusal sends two messages and does not close the connection here.
void ChatServer::Handshake(PeerConnection& c, const QString& text) {
  if (QStringView(text).mid(5) == u"ARCP2") {
    SendTo(c, Arcp::HandshakeAccepted(listeners_.StationInfoLine.Get()));
    return;
  }
  SendTo(c, Arcp::HandshakeRefusedNotice());
  SendTo(c, Arcp::HandshakeRefused());
}

void ChatServer::Identify(PeerConnection& c, QString& t) {
  ListenerOptions& options = listeners_.Options;
  ListenerList& list = listeners_.List();
  Proven(c);
  t.remove(0, 4);
  const QString version = Arcp::SplitField(t);
  // Cut before the uniqueness test, so the nick is compared in the form the rows hold. A suffix
  // comes on top: 64 characters, the underscore and up to three digits (1 to 999) make 68 at most.
  QString nick = Arcp::SplitField(t).left(kMaxNickLength);
  if (options.UniqueNicks.Get() && list.FirstWithNick(nick)) {
    // One suffix, not checked again: two suffixed nicks may still clash.
    nick += u'_' + QString::number(QRandomGenerator::global()->bounded(1, 1000));
    SendTo(c, Arcp::NickTaken(nick));
  }
  const QString colour = Arcp::SplitField(t);
  ListenerConnection row;
  row.Nick = nick;
  row.Version = version;
  row.Address = c.Address();
  row.Colour = colour;
  row.Connection = &c;
  list.Append(std::move(row));
  listeners_.LastListener.Set(u"Последний: "_s + c.Address() + u" ("_s + nick + u')');
  listeners_.Report().Add(ReportCategory::UserConnected,
                          ReportText::ClientIdentified(nick, c.Address(), version));
  // Sent after the Append, so the newcomer finds its own nick in the list, with any suffix it was
  // given.
  SendTo(c, ContactList());
  if (!options.AlwaysSendContactList.Get()) {
    // One buffer for all the others, handed once to each I/O thread.
    SendToAll(Arcp::UserJoined(nick), &c);
  }
}

void ChatServer::OnClosed(PeerConnection& c) {
  ListenerList& list = listeners_.List();
  if (listeners_.Options.Dialect.Get() == ChatDialect::Arcp2) {
    QString nick;
    if (const ListenerConnection* row = list.FirstBoundTo(&c)) {
      // Copied before Remove, after which row must not be used. A connection that never identified
      // leaves nick empty, and then nobody is told that it left.
      nick = row->Nick;
      list.Remove(row->Id);
    }
    if (!nick.isEmpty() && !listeners_.Options.AlwaysSendContactList.Get()) {
      const QString left = Arcp::UserLeft(nick);
      for (PeerConnection* other : Connections()) {
        if (!SendTo(*other, left)) {
          listeners_.Report().AddAlways(ReportText::SocketError(c.Address()));
          break;
        }
      }
    }
  } else if (list.Count() > 0) {
    // ARCP1 players get the whole list again instead of a message about the one who left.
    SendToAll(ContactList());
  }
  listeners_.Report().Add(ReportCategory::UserDisconnected,
                          ReportText::ClientDisconnected(c.Address()));
}

// The rows stay as they are here; taking one out is left to OnClosed.
void ChatServer::OnFailed(PeerConnection& c, int code) {
  listeners_.Report().Add(ReportCategory::ClientError, ReportText::ClientError(c.Address(), code));
  if (listeners_.Options.SendListOnError.Get() && listeners_.List().Count() > 0) {
    SendToAll(ContactList());
  }
}

}  // namespace tw
