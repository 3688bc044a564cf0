#include "chat/WholeMessages.h"

#include "chat/TcpPeer.h"
#include "support/ListenerFixture.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;
using test::ListenerFixture;
using test::RecordingHandlers;
using Port = WholeMessages::Port;

TEST(WholeMessagesTest, AReadIsSplitOnlyWhereATagFollowsTheLastFieldOfAMessage) {
  struct Case {
    Port port;
    ChatDialect dialect;
    QByteArray read;
    QList<QByteArray> messages;
  };
  constexpr ChatDialect k2 = ChatDialect::Arcp2;
  constexpr ChatDialect k1 = ChatDialect::Arcp1;
  const Case cases[] = {
      // One message, as today, whatever its text.
      {Port::Chat, k2, "#MAnn|hi|FF0000", {"#MAnn|hi|FF0000"}},
      {Port::Chat, k2, "#MAnn|hi|#NEXT", {"#MAnn|hi|#NEXT"}},  // "#NEXT" is the colour field
      {Port::Chat, k2, "#MAnn|I like #Music|FF0000", {"#MAnn|I like #Music|FF0000"}},
      {Port::Chat, k2, "#NEXTxyz#RQQL", {"#NEXTxyz#RQQL"}},
      {Port::Chat, k2, "#MAnn|hel", {"#MAnn|hel"}},
      {Port::Chat, k1, "#MAnn|hi#MBob|yo", {"#MAnn|hi#MBob|yo"}},
      {Port::Service, k2, "#0PLL1#PING", {"#0PLL1#PING"}},
      // Several: the colour ends after its six digits or at its "|".
      {Port::Chat, k2, "#MAnn|hi|FF0000#MBob|yo|00ff00", {"#MAnn|hi|FF0000", "#MBob|yo|00ff00"}},
      {Port::Chat,
       k2,
       "#MAnn|hi|FF0000|#MBob|yo|00FF00|",
       {"#MAnn|hi|FF0000|", "#MBob|yo|00FF00|"}},
      {Port::Chat, k2, "#MAnn|a|b|FF0000|#NEXT", {"#MAnn|a|b|FF0000|", "#NEXT"}},
      {Port::Chat, k2, "#PAnn|Bob|psst|FF0000#VOTE5", {"#PAnn|Bob|psst|FF0000", "#VOTE5"}},
      {Port::Chat,
       k2,
       "#CLNTARCP2#USR0.6|Ann|FF0000|#MAnn|hi|FF0000",
       {"#CLNTARCP2", "#USR0.6|Ann|FF0000|", "#MAnn|hi|FF0000"}},
      {Port::Chat,
       k2,
       "#NEXT#RQQL#NEXTADMIN#BACKADMIN#CRASH",
       {"#NEXT", "#RQQL", "#NEXTADMIN", "#BACKADMIN", "#CRASH"}},
      {Port::Chat, k2, "#VOTE5#GET-3#VOTE1|#NEXT", {"#VOTE5", "#GET-3", "#VOTE1|", "#NEXT"}},
      {Port::Chat, k1, "#POLL2#CFG0.4|x|#NEXT", {"#POLL2", "#CFG0.4|x|", "#NEXT"}},
      {Port::Service, k2, "#PING#PING#0PLL1|#0PLL2|", {"#PING", "#PING", "#0PLL1|", "#0PLL2|"}},
      // A text that runs to the end of the message keeps every "|" and tag it holds.
      {Port::Chat, k2, "#FDJAnn|hello|#FDJAnn|again", {"#FDJAnn|hello|#FDJAnn|again"}},
      {Port::Chat, k1, "#MAnn|hi|#MBob|yo", {"#MAnn|hi|#MBob|yo"}},
      // The tags of the other port or dialect are no catalogue tags here.
      {Port::Chat, k1, "#NEXT#USR0.6|Ann|FF0000|", {"#NEXT#USR0.6|Ann|FF0000|"}},
      {Port::Service, k2, "#PING#NEXT", {"#PING#NEXT"}},
      // Bytes before the first tag end a message an earlier read began: dropped up to the tag.
      {Port::Chat, k2, "hello#NEXT", {"#NEXT"}},
      {Port::Chat, k2, "lo|FF0000#MBob|yo|00FF00", {"#MBob|yo|00FF00"}},
      {Port::Chat, k1, "lo there", {}},
      {Port::Service, k2, "NG#PING", {"#PING"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WholeMessages::Split(c.read, c.port, c.dialect), c.messages) << c.read.constData();
  }
}

// Every message a player sends, as players write them: alone in its read it is never cut,
// and two in one read part where the first ends, unless the first runs to the end of the
// message (a chat text, a personal message), which takes the second in.
TEST(WholeMessagesTest, EachMessageAloneAndEveryPairInOneRead) {
  struct Message {
    QByteArray text;
    bool takesTheRest;
  };
  struct Catalogue {
    Port port;
    ChatDialect dialect;
    QList<Message> messages;
  };
  const QList<Message> both = {
      {"#CRASH", false},       {"#NEXTADMIN", false},
      {"#BACKADMIN", false},   {"#GET3", false},
      {"#VOTE5", false},       {"#VOTE-1", false},
      {"#FDJBob|hello", true}, {"#FDJBob|note |#NEXT", true},
      {"#NEXT", false},        {"#RQQL", false},
  };
  const QList<Message> arcp2 = {
      {"#CLNTARCP2", false},
      {"#USR0.6.4|Bob|FF0000|", false},
      {"#MBob|hello|FF0000", false},
      {"#MBob|hello|00ff00|", false},
      {"#MBob|I like #Music|FF0000", false},
      {"#PBob|Ann|psst|FF0000", false},
      {"#PBob|Ann|psst|FF0000|", false},
  };
  const QList<Message> arcp1 = {
      {"#MBob|hello", true},         {"#MBob|hello|#NEXT", true}, {"#MBob|x|#RQQL|y", true},
      {"#MBob|see |#M trick", true}, {"#POLL1", false},           {"#CFG0.4.2|", false},
  };
  const Catalogue catalogues[] = {
      {Port::Chat, ChatDialect::Arcp2, arcp2 + both},
      {Port::Chat, ChatDialect::Arcp1, arcp1 + both},
      {Port::Service, ChatDialect::Arcp2, {{"#0PLL1|", false}, {"#PING", false}}},
  };
  for (const Catalogue& c : catalogues) {
    for (const Message& first : c.messages) {
      EXPECT_EQ(WholeMessages::Split(first.text, c.port, c.dialect), QList{first.text})
          << first.text.constData();
      for (const Message& second : c.messages) {
        const QByteArray read = first.text + second.text;
        const QList<QByteArray> expected =
            first.takesTheRest ? QList{read} : QList{first.text, second.text};
        EXPECT_EQ(WholeMessages::Split(read, c.port, c.dialect), expected) << read.constData();
      }
    }
  }
}

class WholeMessagesServerTest : public ListenerFixture {
 protected:
  void SetUp() override {
    ListenerFixture::SetUp();
    L().SetHandlers(&handlers);
  }
  void TearDown() override {
    L().SetHandlers(nullptr);
    ListenerFixture::TearDown();
  }
  RecordingHandlers handlers;
};

TEST_F(WholeMessagesServerTest, TwoMessagesInOneReadAreDispatchedAsTwo) {
  auto p = ChatPlayer();
  p->Send("#MAnn|hi|FF0000#MAnn|there|FF0000");
  ASSERT_TRUE(test::WaitUntil([&] { return handlers.calls.size() >= 2; }));
  test::Settle();
  EXPECT_EQ(handlers.calls,
            QStringList({u"ChatMessage:#MAnn|hi|FF0000"_s, u"ChatMessage:#MAnn|there|FF0000"_s}));

  handlers.calls.clear();
  auto s = ServiceClient();
  s->Send("#0PLL1|#0PLL2|");
  ASSERT_TRUE(test::WaitUntil([&] { return handlers.calls.size() >= 2; }));
  EXPECT_EQ(handlers.calls, QStringList({u"CountVote:127.0.0.1 1"_s, u"CountVote:127.0.0.1 2"_s}));
}

TEST_F(WholeMessagesServerTest, AMessageSplitOverTwoReadsIsTwoTextsAsBefore) {
  auto p = ChatPlayer();
  p->Send("#MAnn|hel");
  ASSERT_TRUE(test::WaitUntil([&] { return !handlers.calls.isEmpty(); }));
  test::Settle();
  p->Send("lo|FF0000");
  test::Settle();
  EXPECT_EQ(handlers.calls, QStringList{u"ChatMessage:#MAnn|hel"_s});
}

// A read that fills the station's buffer ends where the buffer does, often inside a message:
// that message waits for the next read, which continues it, or for a moment when none comes.
TEST_F(WholeMessagesServerTest, AMessageThatAFullReadCutsOffIsContinuedByTheNextRead) {
  auto* peer = new test::FakePeer(u"10.0.0.1"_s);
  L().Chat().Adopt(peer);
  QByteArray written;
  QStringList expected;
  for (int n = 0; written.size() < 2 * TcpPeer::kReceiveLimit; ++n) {
    const QByteArray m = "#MAnn|message number " + QByteArray::number(n) + "|FF0000";
    written += m;
    expected << u"ChatMessage:"_s + QString::fromLatin1(m);
  }
  const QByteArray last = "#MAnn|the last one|FF0000";
  written += last;
  ASSERT_GT(written.size(), 2 * TcpPeer::kReceiveLimit);
  emit peer->Received(written.left(TcpPeer::kReceiveLimit));
  emit peer->Received(written.mid(TcpPeer::kReceiveLimit, TcpPeer::kReceiveLimit));
  // The second read was full too: its last message waits for a read that never comes.
  EXPECT_NE(handlers.calls.size(), expected.size());
  emit peer->Received(written.mid(2 * TcpPeer::kReceiveLimit));
  expected << u"ChatMessage:"_s + QString::fromLatin1(last);
  EXPECT_EQ(handlers.calls, expected);

  handlers.calls.clear();
  const QByteArray full = QByteArray("#FDJAnn|") + QByteArray(TcpPeer::kReceiveLimit - 8, 'x');
  emit peer->Received("#NEXT" + full.left(TcpPeer::kReceiveLimit - 5));
  EXPECT_EQ(handlers.calls, QStringList{u"NextTrackRequest:#NEXT"_s});
  ASSERT_TRUE(test::WaitUntil([&] { return handlers.calls.size() == 2; }));
  EXPECT_EQ(handlers.calls[1],
            u"OperatorMessage:"_s + QString::fromLatin1(full.left(TcpPeer::kReceiveLimit - 5)));
}

// The station's own chat relay: what Ann sends in one write, Bob receives message by message.
class WholeMessagesRelayTest : public ListenerFixture {
 protected:
  void SetUp() override {
    ListenerFixture::SetUp();
    ann = Identified("Ann");
    bob = Identified("Bob");
    // Ann and Bob may be served by different I/O threads: Bob's own contact list can come
    // after Ann hears of him.
    ASSERT_TRUE(test::WaitUntil([&] { return ann->received.contains("#NUSRBob|"); }));
    ASSERT_TRUE(bob->Got("#00CLAnn|Bob|"));
    before = station->Stats().ChatMessageCount;
  }
  std::unique_ptr<test::Player> ann;
  std::unique_ptr<test::Player> bob;
  int before = 0;
};

TEST_F(WholeMessagesRelayTest, EachMessageOfOneReadIsRelayedOnItsOwn) {
  ann->Send("#MAnn|hi|FF0000#MAnn|there|FF0000");
  EXPECT_TRUE(bob->Got("#MAnn|hi|FF0000#MAnn|there|FF0000"));
  EXPECT_EQ(station->Stats().ChatMessageCount, before + 2);
}

TEST_F(WholeMessagesRelayTest, ThreeHundredMessagesInOneWriteAreAllRelayed) {
  constexpr int kMessages = 300;
  QByteArray burst;
  for (int n = 0; n < kMessages; ++n) {
    burst += "#MAnn|this is message " + QByteArray::number(n) +
             " of the burst, long enough to need two reads|FF0000";
  }
  ASSERT_GT(burst.size(), TcpPeer::kReceiveLimit);
  ann->Send(burst);
  EXPECT_TRUE(bob->Got(burst));
  EXPECT_EQ(station->Stats().ChatMessageCount, before + kMessages);
}

}  // namespace
}  // namespace tw
