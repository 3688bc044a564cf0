/*
 * Runs operator actions on chat listeners against a live station and compares the exact bytes the
 * listeners receive. Two socket clients, Ann and Bob, connect in SetUp; a test passes a row id
 * from the listener list to an action and then reads the clients' buffers. Got takes the expected
 * message out of a client's buffer and NothingElse requires both buffers to be empty, so an
 * expected message has to be taken before NothingElse is called. Some tests also check what an
 * action leaves behind: rows, the ban list, the report and open sockets.
 */
#include "broadcast/RadioControl.h"
#include "chat/ChatFixture.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;
using test::ChatFixture;
using test::Player;
using test::Settle;
using test::W;

class OperatorActionsTest : public ChatFixture {
 protected:
  void SetUp() override {
    ChatFixture::SetUp();
    // Ann connects first, so she is the one told of Bob's arrival. Separate loopback addresses let
    // the ban test refuse Bob's address without touching Ann's.
    ann = Listener("Ann", u"127.0.0.1"_s);
    bob = Listener("Bob", u"127.0.0.2"_s);
    ASSERT_TRUE(ann->Got("#NUSRBob|"));  // the last greeting, so nothing older comes later
  }
  // Nothing more came to either player.
  void NothingElse() {
    // Absence can only be shown by waiting: without the pause a late message would arrive after
    // the check and go unnoticed.
    Settle();
    EXPECT_TRUE(ann->received.isEmpty()) << ann->received.toStdString();
    EXPECT_TRUE(bob->received.isEmpty()) << bob->received.toStdString();
  }

  std::unique_ptr<Player> ann;
  std::unique_ptr<Player> bob;
};

TEST_F(OperatorActionsTest, ActionsOnOneListenerSendExactlyTheirMessage) {
  using A = OperatorActions;
  struct Case {
    const char* name;
    void (A::*action)(quint64);
    QByteArray wire;
  };
  const Case cases[] = {
      {"stop listening", &A::StopListening, "#RSTP"},
      {"warn", &A::Warn, W(u"#WВедите себя прилично в чате|"_s)},
      {"ban, normal", &A::Ban, "#BAN"},
      {"unban", &A::Unban, "#UNBAN"},
      {"version query", &A::QueryVersion, "@QVER"},
      {"quality", &A::SendQuality, "#RQLT44100|170|170|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (Actions().*c.action)(RowId(u"Bob"_s));
    EXPECT_TRUE(bob->Got(c.wire));
    (Actions().*c.action)(0);  // no row selected: nothing
    NothingElse();
  }
  // None of these actions, the ban included, takes a row out of the list.
  EXPECT_EQ(L().List().Count(), 2);
}

TEST_F(OperatorActionsTest, BanForOneDaySendsTheTagOnlyAndKeepsTheListenerOutOfTheBanList) {
  L().Options.Ban.Set(BanKind::OneDay);
  Actions().Ban(RowId(u"Bob"_s));
  EXPECT_TRUE(bob->Got("#BNDAY"));
  NothingElse();
  EXPECT_EQ(bob->socket.state(), QAbstractSocket::ConnectedState);
  EXPECT_EQ(station->Bans().Count(), 0);
}

TEST_F(OperatorActionsTest, AddedToTheBanListTheReconnectionIsRefused) {
  Actions().AddToBanList(RowId(u"Bob"_s));
  ASSERT_EQ(station->Bans().Count(), 1);
  EXPECT_EQ(station->Bans().Rows()[0].Address, u"127.0.0.2"_s);
  EXPECT_EQ(station->Bans().Rows()[0].Reason, u"Не указана"_s);
  EXPECT_TRUE(
      station->Report().Lines().contains(u"Пользователь \"127.0.0.2\" добавлен в бан-лист"_s));
  NothingElse();  // not told, not disconnected
  EXPECT_EQ(bob->socket.state(), QAbstractSocket::ConnectedState);

  // The kind is set after the address was listed, yet the refusal below carries #BNFRV, so it
  // follows the option in force at reconnection.
  L().Options.Ban.Set(BanKind::Forever);
  auto again = ChatPlayer(u"127.0.0.2"_s);
  EXPECT_TRUE(again->Got(W(u"#STP1#BNFRV#MRadio|Вы заблокированы!|"_s)));
  EXPECT_TRUE(again->WaitClosed());
}

TEST_F(OperatorActionsTest, WithTheServerClosedOnlyTheActionsWithoutThatConditionAct) {
  L().Chat().Close();
  auto* peer = new test::FakePeer(u"10.0.0.9"_s);  // the server takes ownership
  // Adopt hands the peer over directly, which gives a listener row even though the server is
  // closed.
  L().Chat().Adopt(peer);
  L().Chat().ReceiveMessage(*peer, "#USR0.6|Eve|00FF00|");
  const quint64 eve = RowId(u"Eve"_s);
  // Id 0 means no row, and the actions ignore it; going on with it would let the silence checks
  // pass for nothing.
  ASSERT_NE(eve, 0u);
  // Drops the replies to the identification, so that sent holds only what the actions write.
  peer->sent.clear();
  Actions().StopListening(eve);
  Actions().Warn(eve);
  Actions().Ban(eve);
  Actions().Unban(eve);
  Actions().Disconnect(eve);
  EXPECT_TRUE(peer->sent.isEmpty());
  EXPECT_TRUE(peer->open);
  Actions().QueryVersion(eve);
  Actions().SendQuality(eve);
  EXPECT_EQ(peer->sent, (QList<QByteArray>{"@QVER", "#RQLT44100|170|170|"}));
}

TEST_F(OperatorActionsTest, DisconnectClosesAndTheOthersAreTold) {
  Actions().Disconnect(RowId(u"Bob"_s));
  EXPECT_TRUE(bob->WaitClosed());
  EXPECT_TRUE(ann->Got("#DUSRBob|"));
  EXPECT_EQ(L().List().Count(), 1);
}

TEST_F(OperatorActionsTest, ChangeNick) {
  const quint64 bobId = RowId(u"Bob"_s);
  // Cancelled: the unchanged nick is still sent.
  Actions().ChangeNick(bobId);
  EXPECT_EQ(prompt.calls.back().what, u"InputText"_s);
  EXPECT_EQ(prompt.calls.back().text, u"Смена ника пользователя|Введите ник:|Bob"_s);
  EXPECT_TRUE(bob->Got("#NICKBob|"));
  EXPECT_EQ(L().List().Find(bobId)->Nick, u"Bob"_s);

  prompt.inputAnswer = true;
  prompt.nextInput = u"Боб"_s;
  Actions().ChangeNick(bobId);
  EXPECT_TRUE(bob->Got(W(u"#NICKБоб|"_s)));
  EXPECT_EQ(L().List().Find(bobId)->Nick, u"Боб"_s);
  NothingElse();

  // The listener leaves while the dialog is open: no row changes, nothing is sent.
  const quint64 annId = RowId(u"Ann"_s);
  prompt.nextInput = u"Анна"_s;
  // Runs while ChangeNick is waiting for its dialog, so Ann's row is gone when the answer comes
  // back. A row found before the dialog can't be relied on after it; the id has to be looked up
  // again.
  prompt.whileOpen = [&] {
    ann->socket.disconnectFromHost();
    EXPECT_TRUE(test::WaitUntil([&] { return L().List().Find(annId) == nullptr; }));
  };
  Actions().ChangeNick(annId);
  EXPECT_EQ(L().List().Nicks(), QStringList{u"Боб"_s});
  EXPECT_TRUE(bob->Got(W(u"#DUSRAnn|"_s)));
  Settle();
  EXPECT_TRUE(bob->received.isEmpty());
}

TEST_F(OperatorActionsTest, QualityToAllRestartAndDisconnectAll) {
  auto unidentified = Greeted(u"127.0.0.3"_s);
  // With the setting empty its field stays empty but keeps its separator: #RQLT|170|170| instead
  // of #RQLT44100|170|170|.
  Actions().Options.FramesInBuffer.Set(QString());
  Actions().SendQualityToAll();
  for (Player* p : {ann.get(), bob.get(), unidentified.get()}) {
    EXPECT_TRUE(p->Got("#RQLT|170|170|"));
  }
  Actions().SendRestartNotice();
  for (Player* p : {ann.get(), bob.get(), unidentified.get()}) {
    EXPECT_TRUE(p->Got(W(u"#RSTR180000|Обновление ПО|"_s)));
  }
  Actions().DisconnectAll();
  for (Player* p : {ann.get(), bob.get(), unidentified.get()}) {
    EXPECT_TRUE(p->Got("#RSTP"));
  }
  NothingElse();
  EXPECT_EQ(L().Chat().ConnectionCount(), 3);  // the station closes nothing
}

TEST_F(OperatorActionsTest, RemovedFromTheListKeepsChatting) {
  Actions().RemoveFromList(RowId(u"Bob"_s));
  EXPECT_EQ(L().List().Nicks(), QStringList{u"Ann"_s});
  NothingElse();  // nobody is told
  // Only the row is gone; the connection still relays, and the sender gets its own message back
  // too.
  bob->Send("#MBob|still here|00FF00|");
  EXPECT_TRUE(ann->Got("#MBob|still here|00FF00|"));
  EXPECT_TRUE(bob->Got("#MBob|still here|00FF00|"));
}

TEST_F(OperatorActionsTest, CopyTakesOneFieldOfTheRow) {
  using F = OperatorActions::Field;
  const quint64 bobId = RowId(u"Bob"_s);
  EXPECT_EQ(Actions().Copy(bobId, F::Nick), u"Bob"_s);
  EXPECT_EQ(Actions().Copy(bobId, F::Version), u"0.6.4"_s);
  EXPECT_EQ(Actions().Copy(bobId, F::Address), u"127.0.0.2"_s);
  EXPECT_EQ(Actions().Copy(bobId, F::Colour), u"FF0000"_s);
  EXPECT_EQ(Actions().Copy(bobId, F::PingCounter), u"1"_s);
  EXPECT_EQ(Actions().Copy(0, F::Nick), QString());
}

TEST_F(OperatorActionsTest, UpdateStationDataSendsTheInformationAndRebuildsTheLine) {
  StationSettings::RadioSection& radio = station->Settings().Radio;
  radio.RadioName.Set(u"Волна"_s);
  radio.RadioDisc.Set(u"D"_s);
  radio.RadioLink.Set(u"http://x"_s);
  const QByteArray info =
      W(u"SERVERINFOНазвание: <b>Волна</b><br>Описание: <i>D</i><br>Ссылка: <u>http://x</u>"
        u"<br>Версия станции: 1.0<br>Версия ПО: 0.7<br>Версия радио: 0.7"_s);
  station->Radio().UpdateStationData();
  EXPECT_TRUE(ann->Got(info));
  EXPECT_TRUE(bob->Got(info));
  EXPECT_EQ(station->Listeners().StationInfoLine.Get(), u"Волна|D|http://x|1.0|T|"_s);

  // The last field of the line follows this option, T for true and F for false, and is refreshed
  // by the UpdateStationData call.
  Actions().Options.VotingAvailable.Set(false);
  station->Radio().UpdateStationData();
  EXPECT_EQ(station->Listeners().StationInfoLine.Get(), u"Волна|D|http://x|1.0|F|"_s);
  // The handshake answers with the rebuilt line.
  ann->received.clear();
  ann->Send("#CLNTARCP2");
  // Other text can precede the answer, so the wait looks for its tag anywhere and the next check
  // compares the end of the buffer.
  EXPECT_TRUE(test::WaitUntil([&] { return ann->received.contains("#000T"); }));
  EXPECT_TRUE(ann->received.endsWith(W(u"#000TВолна|D|http://x|1.0|F|"_s)));

  bob->received.clear();
  Actions().SendStationInfoToAll();
  EXPECT_TRUE(bob->Got(info));
}

}  // namespace
}  // namespace tw
