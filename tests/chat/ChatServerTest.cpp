/*
 * Runs the chat server against real sockets and, where an exact failure is needed, against fake
 * peers adopted into it. The tests follow a connection through its life: greeting or ban,
 * handshake, identification, which gives it a row in the list, and then its leaving or failing,
 * with the news each step sends to the others. The dialect, the ban kind and the greeting switches
 * are set before a player connects, since they shape what it gets first. The rest covers flooding,
 * a peer that stops reading, and opening and closing the servers.
 */
#include <sys/socket.h>

#include <QRegularExpression>
#include <cerrno>

#include "chat/Arcp.h"
#include "chat/TcpPeer.h"
#include "platform/text/Cp1251.h"
#include "support/ListenerFixture.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;
using test::FakePeer;
using test::ListenerFixture;
using test::Player;
using test::RecordingHandlers;

class ChatServerTest : public ListenerFixture {};

TEST_F(ChatServerTest, HandshakeAcceptsExactlyArcp2) {
  // Set by hand, so the accepted answer is known: "#000T" followed by this line.
  station->Listeners().StationInfoLine.Set(u"R|D|L|1.0|F|"_s);
  // A refusal is two messages in a row, the notice for the user and then "#000F".
  const QByteArray refused = Cp1251::Encode(u"#MВаша версия чата не поддерживается!|#000F");
  struct Case {
    QByteArray sent;
    QByteArray answer;
  };
  // The whole text must match: a closing bar after "#CLNTARCP2" is enough to be refused.
  const Case cases[] = {
      {"#CLNTARCP2", "#000TR|D|L|1.0|F|"},
      {"#CLNTARCP2|", refused},
      {"#CLNTARCP1", refused},
      {"#CLNT", refused},
  };
  for (const Case& c : cases) {
    auto p = ChatPlayer();
    ASSERT_TRUE(p->Got("#STP1"));
    p->Send(c.sent);
    EXPECT_TRUE(p->Got(c.answer)) << c.sent.toStdString();
    EXPECT_EQ(p->socket.state(), QAbstractSocket::ConnectedState);  // open either way
  }
}

TEST_F(ChatServerTest, IdentificationGreetsTheNewcomerAndTellsTheOthers) {
  auto a = Identified("Ann");
  EXPECT_TRUE(a->Got("#00CLAnn|"));
  auto b = Identified("Bob", u"127.0.0.2"_s);
  // The newcomer finds its own nick in the list, at the end, while Ann gets only the short "#NUSR"
  // notice.
  EXPECT_TRUE(b->Got("#00CLAnn|Bob|"));
  EXPECT_TRUE(a->Got("#NUSRBob|"));

  // Rows stand in the order of identification, so index 1 is Bob.
  const ListenerConnection& row = L().List().Rows()[1];
  EXPECT_EQ(row.Nick, u"Bob"_s);
  EXPECT_EQ(row.Version, u"0.6.4"_s);
  EXPECT_EQ(row.Address, u"127.0.0.2"_s);
  EXPECT_EQ(row.Colour, u"FF0000"_s);
  EXPECT_EQ(row.PingCounter, u"1"_s);
  EXPECT_EQ(L().LastListener.Get(), u"Последний: 127.0.0.2 (Bob)"_s);
  EXPECT_TRUE(ReportLines().contains(u"Подключение клиента \"Bob\" (127.0.0.2) [0.6.4]"_s));
  EXPECT_EQ(station->Listeners().ListenerRows.Get(), 2);
}

TEST_F(ChatServerTest, SameNickGetsASuffixEachTimeAndTheSuffixIsNotCheckedAgain) {
  // The number differs from run to run, so the test reads the nick from the row, checks its form
  // and range, and builds the expected messages from it.
  const QRegularExpression suffixed(u"^Max_([0-9]+)$"_s);
  auto first = Identified("Max");
  ASSERT_TRUE(first->Got("#00CLMax|"));
  std::vector<std::unique_ptr<Player>> later;
  for (int n = 2; n <= 3; ++n) {
    later.push_back(Identified("Max"));
    Player* p = later.back().get();
    const QString nick = L().List().Rows().back().Nick;
    const auto match = suffixed.match(nick);
    ASSERT_TRUE(match.hasMatch()) << nick.toStdString();
    const int number = match.captured(1).toInt();
    EXPECT_GE(number, 1);
    EXPECT_LE(number, 999);
    // The order matters to the newcomer: first the nick it was given, then the list that already
    // contains that nick.
    EXPECT_TRUE(p->Got(Cp1251::Encode(Arcp::NickTaken(nick))));
    EXPECT_TRUE(p->Got(Cp1251::Encode(Arcp::ContactList(L().List().Nicks()))));
    EXPECT_TRUE(first->Got(Cp1251::Encode(Arcp::UserJoined(nick))));
    // By the third Max the second one is a bystander and must hear of the arrival too, under the
    // suffixed nick.
    if (n == 3) {
      EXPECT_TRUE(later[0]->Got(Cp1251::Encode(Arcp::UserJoined(nick))));
    }
  }
  EXPECT_EQ(L().List().Nicks()[0], u"Max"_s);

  // With the switch off the nick is kept as sent, so the list comes first, with no "#NUSD" before
  // it, and holds "Max" twice.
  L().Options.UniqueNicks.Set(false);
  auto same = Identified("Max");
  EXPECT_TRUE(same->Got(Cp1251::Encode(Arcp::ContactList(L().List().Nicks()))));
  EXPECT_EQ(L().List().Nicks().back(), u"Max"_s);
}

TEST_F(ChatServerTest, AlwaysSendContactListTellsNobodyElse) {
  L().Options.AlwaysSendContactList.Set(true);
  auto a = Identified("Ann");
  ASSERT_TRUE(a->Got("#00CLAnn|"));
  auto b = Identified("Bob");
  ASSERT_TRUE(b->Got("#00CLAnn|Bob|"));
  b->socket.disconnectFromHost();
  ASSERT_TRUE(test::WaitUntil([&] { return L().List().Count() == 1; }));
  // Covers both Bob's arrival and his leaving: with this option on, Ann must have heard of
  // neither.
  test::Settle();
  EXPECT_TRUE(a->received.isEmpty()) << a->received.toStdString();
}

TEST_F(ChatServerTest, DepartureIsAnnouncedToTheOthers) {
  // Turned on for the report line about the disconnected client that is checked below.
  station->Report().Switch(ReportCategory::UserDisconnected).Set(true);
  auto a = Identified("Ann");
  auto b = Identified("Bob", u"127.0.0.2"_s);
  auto c = ChatPlayer();  // never identifies
  ASSERT_TRUE(a->Got("#00CLAnn|#NUSRBob|"));
  ASSERT_TRUE(c->Got("#STP1"));
  b->socket.disconnectFromHost();
  EXPECT_TRUE(a->Got("#DUSRBob|"));
  // Having no row does not keep a connection from getting the news: c has only been greeted and
  // still hears of Bob's leaving.
  EXPECT_TRUE(c->Got("#DUSRBob|"));
  EXPECT_EQ(L().List().Nicks(), QStringList{u"Ann"_s});
  EXPECT_TRUE(ReportLines().contains(u"Отключение клиента (127.0.0.2)"_s));

  // A connection without a row leaves silently.
  c->socket.disconnectFromHost();
  ASSERT_TRUE(test::WaitUntil([&] { return L().Chat().ConnectionCount() == 1; }));
  test::Settle();
  EXPECT_TRUE(a->received.isEmpty());
}

TEST_F(ChatServerTest, BannedPlayerIsRefusedInBothDialects) {
  station->Bans().Append({u"127.0.0.2"_s, u"d"_s, u"r"_s});
  const QByteArray notice = Cp1251::Encode(u"#MRadio|Вы заблокированы!|");
  struct Case {
    ChatDialect dialect;
    BanKind kind;
    QByteArray bytes;
  };
  // In ARCP2 the greeting "#STP1" goes out before the ban is told, while in ARCP1 the ban tag
  // comes first. The kind of ban changes only the tag; the notice stays the same.
  const Case cases[] = {
      {ChatDialect::Arcp2, BanKind::Normal, "#STP1#BAN" + notice},
      {ChatDialect::Arcp2, BanKind::OneDay, "#STP1#BNDAY" + notice},
      {ChatDialect::Arcp2, BanKind::Forever, "#STP1#BNFRV" + notice},
      {ChatDialect::Arcp1, BanKind::Normal, "#BAN" + notice},  // no greeting follows
  };
  for (const Case& c : cases) {
    L().Options.Dialect.Set(c.dialect);
    L().Options.Ban.Set(c.kind);
    // Cleared for each row, so that a connection line left by an earlier one cannot answer the
    // check below.
    station->Report().Clear();
    auto p = ChatPlayer(u"127.0.0.2"_s);
    EXPECT_TRUE(p->WaitClosed());
    // After the close, what was already collected is joined with what the socket still holds, so
    // the entire output is compared and nothing extra can slip by.
    EXPECT_EQ(QByteArray(p->received + p->socket.readAll()), c.bytes);
    // ARCP1 still writes its connection line, with the address.
    EXPECT_EQ(ReportLines().contains(u"Подключение клиента (127.0.0.2)"_s),
              c.dialect == ChatDialect::Arcp1);
  }
  // Another address is let in.
  auto other = ChatPlayer();
  test::Settle();
  EXPECT_EQ(other->socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(ChatServerTest, Arcp1GreetingFollowsItsSwitches) {
  L().Options.Dialect.Set(ChatDialect::Arcp1);
  EXPECT_EQ(station->Listeners().NowPlayingTag.Get(), u"ID3"_s);
  station->Listeners().LastChatMessage.Set(u"привет"_s);
  StationSettings& s = station->Settings();
  s.Radio.RadioName.Set(u"N"_s);
  s.Radio.RadioDisc.Set(u"D"_s);
  s.Radio.RadioLink.Set(u"L"_s);
  s.Radio.RadioVersion.Set(u"2"_s);
  // The record of an empty track in its ARCP1 form: the tag has no "#", and no rating follows the
  // length.
  const QByteArray record = "ID3|||||0:00|";
  const QByteArray info = Cp1251::Encode(
      u"SERVERINFOНазвание: <b>N</b><br>Описание: <i>D</i><br>Ссылка: <u>L</u><br>Версия "
      u"станции: 2<br>Версия ПО: 0.7<br>Версия радио: 0.7");
  const QByteArray last = "#LAST\xEF\xF0\xE8\xE2\xE5\xF2|";
  struct Case {
    bool tags, info, last;
    QByteArray bytes;
  };
  // The parts keep the order record, station info, last message; a switch that is off drops its
  // part without moving the others.
  const Case cases[] = {
      {true, true, true, record + info + last},
      {false, true, true, info + last},
      {true, false, false, record},
      {false, false, true, last},
  };
  for (const Case& c : cases) {
    s.General.UpdateID3Tags.Set(c.tags);
    s.General.SendInfoRadio.Set(c.info);
    s.Chat.SendLastMessage.Set(c.last);
    station->Report().Clear();
    auto p = ChatPlayer();
    EXPECT_TRUE(p->Got(c.bytes));
    EXPECT_EQ(ReportLines(), QStringList{u"Подключение клиента (127.0.0.1)"_s});
  }
  // ARCP1 players get no row; a departure sends the contact list while there are rows.
  L().Options.Dialect.Set(ChatDialect::Arcp2);
  // Ann has to identify under ARCP2 to get a row. The dialect then goes back to ARCP1, and the
  // greeting switches go off so that the next two players start with nothing received.
  auto row = Identified("Ann");
  ASSERT_TRUE(row->Got("#00CLAnn|"));
  L().Options.Dialect.Set(ChatDialect::Arcp1);
  s.General.UpdateID3Tags.Set(false);
  s.General.SendInfoRadio.Set(false);
  s.Chat.SendLastMessage.Set(false);
  auto stays = ChatPlayer();
  auto goes = ChatPlayer();
  goes->socket.disconnectFromHost();
  // The player that left had no row, yet its leaving sends the whole list to both connections that
  // remain.
  EXPECT_TRUE(stays->Got("#00CLAnn|"));
  EXPECT_TRUE(row->Got("#00CLAnn|"));
}

TEST_F(ChatServerTest, OneFloodIsDispatchedInBoundedPieces) {
  RecordingHandlers handlers;
  L().SetHandlers(&handlers);
  auto p = ChatPlayer();
  // A megabyte behind one tag, sent in a single write; the handler must see no more than
  // kReceiveLimit of it at once.
  p->Send("#NEXT" + QByteArray(1024 * 1024, 'x'));
  ASSERT_TRUE(test::WaitUntil([&] { return !handlers.calls.isEmpty(); }));
  // The first piece begins with the tag; the rest of the flood is read in pieces that match
  // no test, and the connection stays.
  EXPECT_LE(handlers.calls[0].size() - QStringLiteral("NextTrackRequest:").size(),
            TcpPeer::kReceiveLimit);
  // Nothing left to write means that the whole flood has left the client, so the server kept on
  // reading it.
  EXPECT_TRUE(test::WaitUntil([&] { return p->socket.bytesToWrite() == 0; }));
  auto q = ChatPlayer();
  q->Send("#RQQL");
  // Exactly two calls: one for the first piece of the flood and one for q. A third would mean that
  // a later piece of "x" had been taken for a command.
  EXPECT_TRUE(test::WaitUntil([&] { return handlers.calls.size() == 2; }));
  EXPECT_EQ(handlers.calls.back(), u"QualityRequest:#RQQL"_s);
  EXPECT_EQ(p->socket.state(), QAbstractSocket::ConnectedState);
  // The handlers live in this function while the station belongs to the fixture, so they are taken
  // out before they go.
  L().SetHandlers(nullptr);
}

TEST_F(ChatServerTest, APeerThatNeverReadsIsDroppedNotWaitedFor) {
  auto reader = Identified("Ann");
  QTcpSocket stalled;
  stalled.setReadBufferSize(1);  // takes one byte from the kernel, then reads no more
  // Read before connecting, so that the wait below notices this very connection.
  const int before = chatAccepted;
  stalled.connectToHost(QHostAddress(u"127.0.0.1"_s), ChatPort());
  ASSERT_TRUE(test::WaitUntil([&] { return chatAccepted > before; }));
  ASSERT_EQ(L().Chat().ConnectionCount(), 2);
  const QString chunk(64 * 1024, u'x');
  // At most 400 chunks of 65,536 characters, about 26 million in all, so the loop ends even if the
  // stalled peer is never dropped.
  for (int i = 0; i < 400 && L().Chat().ConnectionCount() == 2; ++i) {
    L().Chat().SendToAll(chunk);
    // The condition never holds, so this simply lets the event loop run for a short time and the
    // sockets make progress.
    test::WaitUntil([] { return false; }, 5);
    reader->received.clear();  // the other player keeps up
  }
  EXPECT_EQ(L().Chat().ConnectionCount(), 1);
  EXPECT_EQ(L().List().Nicks(), QStringList{u"Ann"_s});
}

TEST_F(ChatServerTest, AddressesAreDottedIpv4) {
  struct Case {
    QString in;
    QString out;
  };
  // The first input is an IPv4 address in its IPv6-mapped form and loses the prefix. "::1" has no
  // IPv4 counterpart and stays as it is.
  const Case cases[] = {
      {u"::ffff:10.1.2.3"_s, u"10.1.2.3"_s},
      {u"127.0.0.1"_s, u"127.0.0.1"_s},
      {u"::1"_s, u"::1"_s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TcpPeer::DottedAddress(QHostAddress(c.in)), c.out);
  }
  // The server listens on every address, so IPv4 peers arrive mapped; they show dotted.
  auto p = ChatPlayer();
  EXPECT_EQ(L().Chat().Connections().back()->Address(), u"127.0.0.1"_s);
}

TEST_F(ChatServerTest, ConnectionErrorsAreReportedAndMayResendTheList) {
  auto* row = new FakePeer(u"10.0.0.1"_s);
  auto* other = new FakePeer(u"10.0.0.2"_s);
  L().Chat().Adopt(row);
  L().Chat().Adopt(other);
  // Handing the text straight to the server identifies the first peer, with no socket involved;
  // the other one stays without a row.
  L().Chat().ReceiveMessage(*row, "#USRv|Ann|00FF00|");
  // Both buffers are emptied of the greeting and the news of Ann, so what follows comes from the
  // errors alone.
  row->sent.clear();
  other->sent.clear();

  // The code given here is what the report shows in square brackets.
  row->Fail(7);
  EXPECT_TRUE(ReportLines().contains(u"Ошибка клиента (10.0.0.1) [7]"_s));
  EXPECT_TRUE(other->sent.isEmpty());
  L().Options.SendListOnError.Set(true);
  row->Fail(7);
  // The list goes to each connection, the one that failed included, as its row is still there.
  EXPECT_EQ(other->sent, QList<QByteArray>{"#00CLAnn|"});
  EXPECT_EQ(row->sent, QList<QByteArray>{"#00CLAnn|"});
  EXPECT_EQ(L().List().Count(), 1);  // the row goes only when the connection closes
}

TEST_F(ChatServerTest, APlayerThatResetsItsConnectionIsAClientError) {
  L().Options.SendListOnError.Set(true);
  auto ann = Identified("Ann");
  auto resetting = Identified("Bob", u"127.0.0.2"_s);
  ASSERT_TRUE(ann->Got("#00CLAnn|"));
  ASSERT_TRUE(ann->Got("#NUSRBob|"));
  // Lingering switched on with a time of zero makes the close send a reset instead of an orderly
  // end, so the station sees ECONNRESET and not a normal departure.
  const linger hard{1, 0};
  ASSERT_EQ(::setsockopt(int(resetting->socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                         sizeof hard),
            0);
  resetting->socket.abort();
  ASSERT_TRUE(test::WaitUntil([&] { return L().List().Count() == 1; }));
  EXPECT_TRUE(ReportLines().contains(u"Ошибка клиента (127.0.0.2) ["_s +
                                     QString::number(ECONNRESET) + u']'));
  // The list goes out on the error, while Bob's row is still there; his leaving follows.
  EXPECT_TRUE(ann->Got("#00CLAnn|Bob|"));
  EXPECT_TRUE(ann->Got("#DUSRBob|"));
}

TEST_F(ChatServerTest, AFailingDepartureSendIsReportedOnceAndEndsTheRound) {
  auto* leaving = new FakePeer(u"10.0.0.1"_s);
  auto* broken = new FakePeer(u"10.0.0.2"_s);
  auto* after = new FakePeer(u"10.0.0.3"_s);
  // The order of adoption matters: the broken peer has to come before the third one for the test
  // to show that the round ends at the failure.
  L().Chat().Adopt(leaving);
  L().Chat().Adopt(broken);
  L().Chat().Adopt(after);
  L().Chat().ReceiveMessage(*leaving, "#USRv|Ann|00FF00|");
  after->sent.clear();
  // Set only after Ann has identified, so that the first send to fail is the one about her
  // leaving.
  broken->failSends = true;
  leaving->PeerCloses();
  // One line only, and its address is that of the peer that left, not of the one whose send
  // failed.
  EXPECT_EQ(ReportLines().filter(u"Socket Error"_s), QStringList{u"Socket Error (10.0.0.1)"_s});
  EXPECT_TRUE(after->sent.isEmpty());
  // The failed round must not keep the row alive: Ann is removed all the same.
  EXPECT_EQ(L().List().Count(), 0);
}

TEST_F(ChatServerTest, PortChangesAreRefusedWhileOpen) {
  const int before = station->Listeners().ChatPort.Get();
  station->Listeners().ChatPort.Set(4444);
  EXPECT_EQ(station->Listeners().ChatPort.Get(), before);
  L().Options.ServiceServiceName.Set(u"http"_s);
  EXPECT_TRUE(L().Options.ServiceServiceName.Get().isEmpty());
  // Two refused changes, one box each; the third call comes only when opening fails below.
  ASSERT_EQ(prompt.calls.size(), 2u);
  EXPECT_EQ(prompt.calls[0].what, u"FailureBox"_s);

  station->Listeners().CloseListenerServers();
  station->Listeners().ChatPort.Set(0);
  // With the servers closed the name is accepted without being looked up, so the unknown service
  // shows only when they are opened.
  L().Options.ChatServiceName.Set(u"no-such-service-here"_s);
  EXPECT_EQ(L().Options.ChatServiceName.Get(), u"no-such-service-here"_s);
  EXPECT_FALSE(station->Listeners().OpenListenerServers());
  EXPECT_EQ(prompt.calls.size(), 3u);
  EXPECT_FALSE(L().Chat().IsOpen());
}

TEST_F(ChatServerTest, MenuItemsOpenAndCloseTheServersByHand) {
  auto p = ChatPlayer();
  L().Options.ChatMenu.Set(false);
  EXPECT_FALSE(L().Chat().IsOpen());
  // Closing the server by its menu item also ends the connections it has.
  EXPECT_TRUE(p->WaitClosed());
  L().Options.ChatMenu.Set(true);
  EXPECT_TRUE(L().Chat().IsOpen());
  // The two items work apart from each other: the chat server stays open when the service server
  // is closed.
  L().Options.ServiceMenu.Set(false);
  EXPECT_FALSE(L().Service().IsOpen());
  EXPECT_TRUE(L().Chat().IsOpen());
}

TEST_F(ChatServerTest, StopReleasesListenersAndClosesBothServers) {
  station->Settings().Radio.DisconnectUser.Set(true);
  auto a = Identified("Ann");
  auto s = ServiceClient();
  ASSERT_TRUE(a->Got("#00CLAnn|"));
  // Started by hand, so that the check below can see the closing stop it.
  station->Listeners().TimerPing.start();
  station->Listeners().ReleaseListeners();
  // With DisconnectUser on, the release tells the player to stop listening while its connection is
  // still open; the connection ends with the call that closes the servers.
  EXPECT_TRUE(a->Got("#RSTP"));
  EXPECT_EQ(L().List().Count(), 0);
  station->Listeners().CloseListenerServers();
  EXPECT_TRUE(a->WaitClosed());
  EXPECT_TRUE(s->WaitClosed());
  EXPECT_FALSE(station->Listeners().TimerPing.isActive());
  EXPECT_EQ(L().Chat().BoundPort(), 0);
  // The list was emptied first, so nobody was told of a departure.
  EXPECT_TRUE(a->received.isEmpty());
}

}  // namespace
}  // namespace tw
