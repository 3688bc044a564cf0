/*
 * Checks how the bytes of one read are cut into whole messages. A table first calls
 * WholeMessages::Split directly with a port, a dialect and a read. The fixture tests then send
 * joined text through real connections and look at the handler calls, or at what another listener
 * receives and the station counts. A cut needs both a complete message and a tag known to that
 * port and dialect, so text that merely looks like a tag stays where it is.
 */
#include "chat/WholeMessages.h"

#include "listeners/ListenerFixture.h"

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
    // The pieces in order. Joined, they give back the read byte for byte, closing bars included,
    // so a cut neither drops nor adds anything.
    QList<QByteArray> messages;
  };
  // The dialect decides where a chat message ends. Under k1 "#MAnn|hi|" is complete at its second
  // bar, so a tag may follow there; under k2 a colour field is still due, and "#NEXT" in that
  // place is taken as the colour.
  constexpr ChatDialect k2 = ChatDialect::Arcp2;
  constexpr ChatDialect k1 = ChatDialect::Arcp1;
  const Case cases[] = {
      // One message, as today, whatever its text.
      {Port::Chat, k2, "#MAnn|hi|FF0000", {"#MAnn|hi|FF0000"}},
      {Port::Chat, k2, "#MAnn|hi|#NEXT", {"#MAnn|hi|#NEXT"}},  // "#NEXT" is the colour field
      {Port::Chat, k2, "#MAnn|I like #Music|FF0000", {"#MAnn|I like #Music|FF0000"}},
      {Port::Chat, k2, "#NEXTxyz#RQQL", {"#NEXTxyz#RQQL"}},
      {Port::Chat, k2, "hello#NEXT", {"hello#NEXT"}},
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
      {Port::Chat, k2, "#FDJAnn|hello|#FDJAnn|again", {"#FDJAnn|hello|", "#FDJAnn|again"}},
      {Port::Chat, k1, "#MAnn|hi|#MBob|yo", {"#MAnn|hi|", "#MBob|yo"}},
      {Port::Chat, k1, "#POLL2#CFG0.4|x|#NEXT", {"#POLL2", "#CFG0.4|x|", "#NEXT"}},
      {Port::Service, k2, "#PING#PING#0PLL1|#0PLL2|", {"#PING", "#PING", "#0PLL1|", "#0PLL2|"}},
      // The tags of the other port or dialect are no catalogue tags here.
      {Port::Chat, k1, "#NEXT#USR0.6|Ann|FF0000|", {"#NEXT#USR0.6|Ann|FF0000|"}},
      {Port::Service, k2, "#PING#NEXT", {"#PING#NEXT"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WholeMessages::Split(c.read, c.port, c.dialect), c.messages) << c.read.constData();
  }
}

class WholeMessagesServerTest : public ListenerFixture {
 protected:
  // The listener is given the address of a member of this class, so the handlers go in after the
  // base is set up and are taken out before it is torn down.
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
  // The wait ends at the second call; settling gives a surplus third one time to show up in the
  // exact comparison.
  test::Settle();
  EXPECT_EQ(handlers.calls,
            QStringList({u"ChatMessage:#MAnn|hi|FF0000"_s, u"ChatMessage:#MAnn|there|FF0000"_s}));

  // Emptied so that the votes are counted from zero, apart from the chat calls above.
  handlers.calls.clear();
  auto s = ServiceClient();
  s->Send("#0PLL1|#0PLL2|");
  ASSERT_TRUE(test::WaitUntil([&] { return handlers.calls.size() >= 2; }));
  EXPECT_EQ(handlers.calls, QStringList({u"CountVote:127.0.0.1 1"_s, u"CountVote:127.0.0.1 2"_s}));
}

TEST_F(WholeMessagesServerTest, AMessageSplitOverTwoReadsIsTwoTextsAsBefore) {
  auto p = ChatPlayer();
  p->Send("#MAnn|hel");
  // The first half must have been read before the rest is sent, or TCP could deliver both in one
  // read and the test would prove nothing.
  ASSERT_TRUE(test::WaitUntil([&] { return !handlers.calls.isEmpty(); }));
  test::Settle();
  p->Send("lo|FF0000");
  test::Settle();
  // Nothing is kept between reads: the first half is dispatched as it stands, and "lo|FF0000"
  // reaches no recorded handler.
  EXPECT_EQ(handlers.calls, QStringList{u"ChatMessage:#MAnn|hel"_s});
}

// The station's own chat relay.
class WholeMessagesRelayTest : public ListenerFixture {};

TEST_F(WholeMessagesRelayTest, EachMessageOfOneReadIsRelayedOnItsOwn) {
  auto ann = Identified("Ann");
  auto bob = Identified("Bob");
  // Ann and Bob may be served by different I/O threads: Bob's own contact list can come after
  // Ann hears of him.
  ASSERT_TRUE(test::WaitUntil(
      [&] { return ann->received.contains("#NUSRBob|") && bob->received.contains("#00CL"); }));
  // Drops the greeting traffic, so the check below sees only what the chat brings.
  bob->received.clear();
  const int before = station->Stats().ChatMessageCount;
  ann->Send("#MAnn|hi|FF0000#MAnn|there|FF0000");
  EXPECT_TRUE(bob->Got("#MAnn|hi|FF0000#MAnn|there|FF0000"));
  // Bob's bytes look the same whether one joined text or two messages were relayed; the counter
  // rising by 2 is what tells them apart.
  EXPECT_EQ(station->Stats().ChatMessageCount, before + 2);
}

}  // namespace
}  // namespace tw
