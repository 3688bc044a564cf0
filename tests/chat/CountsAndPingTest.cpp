/*
 * Feeds stream client lists, chat players and service connections into the listener servers, then
 * checks what the service side is sent and what becomes of the user list. A count travels from
 * StreamListenersChanged to the "@COUNT" texts, which are spaced by an interval and can carry a
 * boost. Timeouts are driven by calling PingTick by hand: a tick raises the rows' ping counters, a
 * "#PING" on a service connection puts one back, and a counter at the timeout leads to
 * disconnection, removal or a notice, as the options say. Checks that nothing was sent come after
 * a wait, since sockets deliver late.
 */
#include "support/ListenerFixture.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;
using test::FakePeer;
using test::ListenerFixture;
using test::Player;
using test::RecordingHandlers;

class CountsAndPingTest : public ListenerFixture {};

const QStringList kThreeClients{u"127.0.0.1"_s, u"127.0.0.2"_s, u"127.0.0.3"_s};

TEST_F(CountsAndPingTest, NewServiceConnectionGetsTheCountTwiceAroundTheRecord) {
  // The list is set before any service connection exists, so the count is already 3 when the first
  // one opens.
  station->Listeners().StreamListenersChanged(kThreeClients);
  auto first = ServiceClient();
  EXPECT_TRUE(first->Got("@COUNT3|#ID3|||||0:00|0|@COUNT3|"));
  auto second = ServiceClient();
  EXPECT_TRUE(second->Got("@COUNT3|#ID3|||||0:00|0|@COUNT3|"));
  // The count has not changed: the others hear nothing of a new connection.
  test::Settle();
  EXPECT_TRUE(first->received.isEmpty());

  // Without SendCountUsers only the record goes, whatever UpdateID3Tags says.
  station->Settings().General.SendCountUsers.Set(false);
  station->Settings().General.UpdateID3Tags.Set(false);
  auto third = ServiceClient();
  EXPECT_TRUE(third->Got("#ID3|||||0:00|0|"));
  test::Settle();
  EXPECT_TRUE(first->received.isEmpty());
}

TEST_F(CountsAndPingTest, AStormOfCountChangesReachesEachConnectionOncePerIntervalEndingOnTheLast) {
  auto s = ServiceClient();
  ASSERT_TRUE(s->Got("@COUNT0|#ID3|||||0:00|0|@COUNT0|"));
  // The condition is never true, so this is a plain delay. It lets the interval run out after the
  // greeting, so that the first change below can go out at once.
  test::WaitUntil([] { return false; }, ListenerServers::kCountIntervalMs + 20);
  QStringList clients;
  // The list grows by one address per pass, giving the counts 1 to 50 in turn, far faster than the
  // interval allows them to be announced.
  for (int n = 1; n <= 50; ++n) {
    clients << u"10.0.0."_s + QString::number(n);
    station->Listeners().StreamListenersChanged(clients);
  }
  // The first change at once, the rest as one announcement of the last count.
  EXPECT_TRUE(s->Got("@COUNT1|"));
  EXPECT_TRUE(s->Got("@COUNT50|"));
  // A change back and forth within the next interval is no change.
  station->Listeners().StreamListenersChanged(clients.mid(1));
  station->Listeners().StreamListenersChanged(clients);
  // The count went from 50 to 49 and back. Two full intervals leave time for a delayed
  // announcement to arrive, so an empty buffer means that none was made.
  test::WaitUntil([] { return false; }, 2 * ListenerServers::kCountIntervalMs);
  EXPECT_TRUE(s->received.isEmpty()) << s->received.toStdString();
}

TEST_F(CountsAndPingTest, TheRecordCarriesTheCurrentTrack) {
  L().SetTrackSource([] {
    NowPlayingTrack t;
    t.artist = u"Ария"_s;
    t.title = u"T"_s;
    t.length = u"4:05"_s;
    t.rating = u"5"_s;
    return t;
  });
  // Leaves the record alone in the received text, with no "@COUNT" before or after it.
  station->Settings().General.SendCountUsers.Set(false);
  auto s = ServiceClient();
  // The artist arrives as CP1251 bytes, one per letter. Three empty fields stand between the title
  // and the length.
  EXPECT_TRUE(s->Got("#ID3\xC0\xF0\xE8\xFF|T||||4:05|5|"));
}

TEST_F(CountsAndPingTest, StreamClientsChangeTheCountsCaptionPeakAndAnnouncement) {
  station->Report().Switch(ReportCategory::ListenersChanged).Set(true);
  auto s = ServiceClient();
  ASSERT_TRUE(s->Got("@COUNT0|#ID3|||||0:00|0|@COUNT0|"));
  L().Options.CountBoost.Set(u"10"_s);
  station->Listeners().StreamListenersChanged(kThreeClients);
  // 3 stream clients and a boost of 10 make 13. The boost belongs to the announcement only: the
  // caption, the counts and the peak below stay at 3.
  EXPECT_TRUE(s->Got("@COUNT13|"));
  EXPECT_EQ(L().PageCaption.Get(), u"Слушатели (3)"_s);
  EXPECT_EQ(L().StreamClientList.Get(), kThreeClients);
  EXPECT_EQ(station->Listeners().StreamListeners.Get(), 3);
  EXPECT_EQ(station->Listeners().ListenerCount.Get(), 3);
  EXPECT_EQ(station->Stats().PeakListeners, 3);
  EXPECT_TRUE(ReportLines().contains(u"Изменение радиослушателей"_s));

  station->Listeners().StreamListenersChanged({u"127.0.0.1"_s});
  EXPECT_TRUE(s->Got("@COUNT11|"));
  EXPECT_EQ(station->Stats().PeakListeners, 3);  // the record stays

  // Counting chat connections instead, identified or not.
  L().Options.CountFrom.Set(CountSource::ChatUsers);
  // Neither player identifies itself and one stream client is still listed, so the 2 announced
  // below can only come from open chat connections, plus a boost of 0.
  auto a = ChatPlayer();
  auto b = ChatPlayer();
  L().Options.CountBoost.Set({});
  L().CountBoostEntered();  // an empty field announces nothing
  L().Options.CountBoost.Set(u"x"_s);
  L().CountBoostEntered();  // TextToInt("x") is 0
  EXPECT_TRUE(s->Got("@COUNT2|"));
  // With the switch off, neither entering a boost nor emptying the client list may announce
  // anything.
  station->Settings().General.SendCountUsers.Set(false);
  L().CountBoostEntered();
  station->Listeners().StreamListenersChanged({});
  test::Settle();
  EXPECT_TRUE(s->received.isEmpty());
}

TEST_F(CountsAndPingTest, UserListCheckDropsRowsWithoutAStreamClient) {
  auto a = Identified("Ann");
  auto b = Identified("Bob", u"127.0.0.2"_s);
  station->Listeners().StreamListenersChanged({u"127.0.0.2"_s});
  EXPECT_EQ(L().List().Count(), 2);  // off by default
  L().Options.CheckUserList.Set(true);
  station->Listeners().StreamListenersChanged({});  // no stream client: no check
  EXPECT_EQ(L().List().Count(), 2);
  station->Listeners().StreamListenersChanged({u"127.0.0.2"_s});
  EXPECT_EQ(L().List().Nicks(), QStringList{u"Bob"_s});
  EXPECT_EQ(L().Chat().ConnectionCount(), 2);  // the connection stays
}

TEST_F(CountsAndPingTest, PingFromTheSecondRowsAddressResetsOnlyThatRow) {
  auto a = Identified("Ann");
  auto b = Identified("Bob", u"127.0.0.2"_s);
  auto c = Identified("Cat", u"127.0.0.2"_s);  // behind Bob's address
  // A new row's counter starts at 1, so five ticks bring all three rows to 6.
  for (int i = 0; i < 5; ++i) {
    L().PingTick();
  }
  // The ping comes over a service connection, so the address is the only link to a row. Bob and
  // Cat share it, and the first matching row is the one reset.
  auto s = ServiceClient(u"127.0.0.2"_s);
  s->Send("#PING");
  ASSERT_TRUE(test::WaitUntil([&] { return L().List().Rows()[1].PingCounter == u"1"_s; }));
  EXPECT_EQ(L().List().Rows()[0].PingCounter, u"6"_s);
  EXPECT_EQ(L().List().Rows()[2].PingCounter, u"6"_s);

  // With PingEnabled off a ping is ignored, while a vote still reaches the poll.
  RecordingHandlers handlers;
  L().SetHandlers(&handlers);
  L().Options.PingEnabled.Set(false);
  // Handing the text straight to ReceiveMessage bypasses the socket, so the result can be checked
  // without waiting.
  L().Service().ReceiveMessage(*L().Service().Connections()[0], "#PING");
  L().Service().ReceiveMessage(*L().Service().Connections()[0], "#0PLL2|");
  EXPECT_EQ(handlers.calls, QStringList{u"CountVote:127.0.0.2 2"_s});
  EXPECT_EQ(L().List().Rows()[0].PingCounter, u"6"_s);
  // Both tests run on one text, the second on what the first left.
  L().Options.PingEnabled.Set(true);
  L().Service().ReceiveMessage(*L().Service().Connections()[0], "#0PLL1|#PING");
  EXPECT_EQ(handlers.calls.back(), u"CountVote:127.0.0.2 1"_s);
  EXPECT_EQ(L().List().Rows()[1].PingCounter, u"1"_s);
  // The handlers live on this test's stack, so the servers must let go of them before the test
  // returns.
  L().SetHandlers(nullptr);
}

TEST_F(CountsAndPingTest, SilentListenerTimesOutAfter29Ticks) {
  station->Report().Switch(ReportCategory::PingTimeout).Set(true);
  auto quiet = Identified("Ann");
  auto other = Identified("Bob", u"127.0.0.2"_s);
  auto s = ServiceClient();
  // These three checks consume the traffic of connecting, so that the later ones see only what the
  // timeout sends.
  ASSERT_TRUE(quiet->Got("#00CLAnn|#NUSRBob|"));
  ASSERT_TRUE(other->Got("#00CLAnn|Bob|"));
  ASSERT_TRUE(s->Got("@COUNT0|#ID3|||||0:00|0|@COUNT0|"));
  const QString line = u"Пользователь \"Ann\" отключен по окончанию таймаута."_s;
  // From 1, 28 ticks take Ann's counter to 29, one short of the timeout. Bob's is put back to 1 at
  // ticks 7, 14, 21 and 28, so he is nowhere near it.
  for (int tick = 1; tick <= 28; ++tick) {
    L().PingTick();
    if (tick % 7 == 0) {
      // Bob keeps pinging.
      L().List().SetPingCounter(L().List().Rows()[1].Id, u"1"_s);
    }
  }
  EXPECT_EQ(L().List().Rows()[0].PingCounter, u"29"_s);
  EXPECT_FALSE(ReportLines().contains(line));
  L().PingTick();  // the 29th: the counter reaches 30
  EXPECT_EQ(ReportLines().count(line), 1);
  // Services learn of the timeout by address, the other listeners by nick. RemoveOnTimeout is not
  // switched on here: the row goes because its connection closes.
  EXPECT_TRUE(s->Got("#PNGD127.0.0.1|"));
  EXPECT_TRUE(quiet->WaitClosed());
  EXPECT_TRUE(other->Got("#DUSRAnn|"));
  EXPECT_EQ(L().List().Nicks(), QStringList{u"Bob"_s});
}

TEST_F(CountsAndPingTest, WithoutDisconnectionOrRemovalTheTimeoutRepeatsEveryTick) {
  station->Report().Switch(ReportCategory::PingTimeout).Set(true);
  L().Options.PingTimeout.Set(3);
  L().Options.DisconnectOnTimeout.Set(false);
  L().Options.NotifyServiceOnTimeout.Set(false);
  auto p = Identified("Ann");
  auto s = ServiceClient();
  ASSERT_TRUE(s->Got("@COUNT0|#ID3|||||0:00|0|@COUNT0|"));
  // The counter reads 2, 3, 4, 5 and 6 after these ticks. Reaching the timeout means 3 or more,
  // not exactly 3, and reporting does not reset the counter.
  for (int tick = 0; tick < 5; ++tick) {
    L().PingTick();
  }
  // Ticks 2, 3, 4 and 5 reach the timeout.
  EXPECT_EQ(ReportLines().count(u"Пользователь \"Ann\" отключен по окончанию таймаута."_s), 4);
  EXPECT_EQ(p->socket.state(), QAbstractSocket::ConnectedState);
  test::Settle();
  EXPECT_TRUE(s->received.isEmpty());

  // Removal alone drops the row and keeps the connection.
  L().Options.RemoveOnTimeout.Set(true);
  L().PingTick();
  EXPECT_EQ(L().List().Count(), 0);
  EXPECT_EQ(L().Chat().ConnectionCount(), 1);
}

TEST_F(CountsAndPingTest, DisconnectAndRemoveTogetherTakeOnlyTheTimedOutRow) {
  L().Options.PingTimeout.Set(2);
  L().Options.RemoveOnTimeout.Set(true);
  auto* a = new FakePeer(u"10.0.0.1"_s);
  auto* b = new FakePeer(u"10.0.0.2"_s);
  L().Chat().Adopt(a);
  L().Chat().Adopt(b);
  L().Chat().ReceiveMessage(*a, "#USRv|Ann|c|");
  L().Chat().ReceiveMessage(*b, "#USRv|Bob|c|");
  // At -5 Bob is still far from the timeout after one tick, while Ann goes from 1 to 2 and reaches
  // it. Closing a connection can itself drop its row, so a removal by position afterwards would
  // hit Bob, who has moved up to row 0.
  L().List().SetPingCounter(L().List().Rows()[1].Id, u"-5"_s);
  L().PingTick();
  EXPECT_FALSE(a->open);
  EXPECT_EQ(L().List().Nicks(), QStringList{u"Bob"_s});
  EXPECT_EQ(L().List().Rows()[0].PingCounter, u"-4"_s);

  // Only while the chat server is open.
  station->Listeners().CloseListenerServers();
  EXPECT_EQ(L().Chat().ConnectionCount(), 0);
}

TEST_F(CountsAndPingTest, PingSwitchDrivesTheTimer) {
  EXPECT_FALSE(station->Listeners().TimerPing.isActive());
  L().StartPingSupervision();
  EXPECT_TRUE(station->Listeners().TimerPing.isActive());
  L().Options.PingEnabled.Set(false);
  EXPECT_FALSE(station->Listeners().TimerPing.isActive());
  // While PingEnabled is off this call must not bring the timer back. Setting the option on again
  // does so without another call.
  L().StartPingSupervision();
  EXPECT_FALSE(station->Listeners().TimerPing.isActive());
  L().Options.PingEnabled.Set(true);
  EXPECT_TRUE(station->Listeners().TimerPing.isActive());
}

TEST_F(CountsAndPingTest, ListenerLimitFollowsTheMaximumField) {
  StationSettings& s = station->Settings();
  EXPECT_EQ(L().StreamClientLimit.Get(), 0);
  // The field is free text and its leading number counts, so "25 users" gives a limit of 25.
  s.Users.MaxUsers.Set(u"25 users"_s);
  EXPECT_EQ(L().StreamClientLimit.Get(), 25);
  s.Users.MaxUsers.Set({});  // an empty field changes nothing
  EXPECT_EQ(L().StreamClientLimit.Get(), 25);
}

}  // namespace
}  // namespace tw
