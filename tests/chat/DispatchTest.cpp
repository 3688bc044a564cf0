#include "support/ListenerFixture.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;
using test::FakePeer;
using test::ListenerFixture;
using test::RecordingHandlers;

// The dispatch of one received text, through a connection without a socket.
class DispatchTest : public ListenerFixture {
 protected:
  void SetUp() override {
    ListenerFixture::SetUp();
    L().SetHandlers(&handlers);
    peer = new FakePeer;
    L().Chat().Adopt(peer);
    peer->sent.clear();
  }
  void TearDown() override {
    L().SetHandlers(nullptr);
    ListenerFixture::TearDown();
  }
  QStringList Dispatch(const QByteArray& text) {
    handlers.calls.clear();
    L().Chat().ReceiveMessage(*peer, text);
    return handlers.calls;
  }

  RecordingHandlers handlers;
  FakePeer* peer = nullptr;
};

TEST_F(DispatchTest, TestsRunInOrderAndAreNotExclusive) {
  struct Case {
    ChatDialect dialect;
    QByteArray text;
    QStringList calls;
  };
  const auto A1 = ChatDialect::Arcp1;
  const auto A2 = ChatDialect::Arcp2;
  const Case cases[] = {
      // An identification of exactly three fields leaves the chat message that follows it.
      {A2, "#USRv|n|c|#Mn|hi|FF0000", {u"ChatMessage:#Mn|hi|FF0000"_s}},
      {A2, "#Mn|hi|FF0000#NEXT", {u"ChatMessage:#Mn|hi|FF0000#NEXT"_s}},
      // A chat handler that took the message off leaves the rest for the later tests.
      {A2, "#Mn|hi|~#NEXT", {u"ChatMessage:#Mn|hi|~#NEXT"_s, u"NextTrackRequest:#NEXT"_s}},
      {A2, "#Pa|b|m|FF0000", {u"PrivateMessage:#Pa|b|m|FF0000"_s}},
      {A2, "#POLL1", {u"PrivateMessage:#POLL1"_s}},  // "#POLL" begins with "#P"
      {A2, "#CFG0.4|x|", {}},                        // ignored in ARCP2
      {A1, "#CLNTARCP2", {}},
      {A1, "#USRv|n|c|", {}},
      {A1, "#Pa|b|m", {}},
      {A1, "#Mn|a|b", {u"ChatMessageArcp1:#Mn|a|b"_s}},
      {A1, "#POLL2", {u"PollVoteArcp1:#POLL2"_s}},
      {A1, "#CFG0.4|x|", {u"ClientConfig:#CFG0.4|x|"_s}},
      {A2, "#CRASH", {u"Crash:#CRASH"_s}},
      {A2, "#NEXTADMIN", {u"NextAdmin:#NEXTADMIN"_s, u"NextTrackRequest:#NEXTADMIN"_s}},
      {A1, "#NEXTADMIN", {u"NextAdmin:#NEXTADMIN"_s, u"NextTrackRequest:#NEXTADMIN"_s}},
      {A2, "#BACKADMIN", {u"BackAdmin:#BACKADMIN"_s}},
      {A2, "#GET3", {u"PlayRow:#GET3"_s}},
      {A1, "#VOTE5", {u"TrackVote:#VOTE5"_s}},
      {A2, "#FDJn|m", {u"OperatorMessage:#FDJn|m"_s}},
      {A2, "#NEXT", {u"NextTrackRequest:#NEXT"_s}},
      {A1, "#RQQL", {u"QualityRequest:#RQQL"_s}},
      {A2, "#next", {}},  // tags are compared case-sensitively
      {A2, " #NEXT", {}},
      {A2, "", {}},
      {A2, "hello", {}},
  };
  for (const Case& c : cases) {
    L().Options.Dialect.Set(c.dialect);
    EXPECT_EQ(Dispatch(c.text), c.calls) << c.text.toStdString();
  }
}

TEST_F(DispatchTest, ARefusedEmptyMessageEndsTheDispatch) {
  handlers.refuse = true;
  EXPECT_EQ(Dispatch("#Mn||~#NEXT"), QStringList{u"ChatMessage:#Mn||~#NEXT"_s});
  L().Options.Dialect.Set(ChatDialect::Arcp1);
  EXPECT_EQ(Dispatch("#Mn|~#RQQL"), QStringList{u"ChatMessageArcp1:#Mn|~#RQQL"_s});
}

TEST_F(DispatchTest, WithoutClientInfoOnlyTheHandshakeAndTheCommonTestsRun) {
  L().Options.ReceiveClientInfo.Set(false);
  EXPECT_TRUE(Dispatch("#USRv|n|c|").isEmpty());
  EXPECT_EQ(L().List().Count(), 0);
  EXPECT_TRUE(Dispatch("#Mn|hi|FF0000").isEmpty());
  EXPECT_TRUE(Dispatch("#Pa|b|m|c").isEmpty());
  EXPECT_EQ(Dispatch("#NEXT"), QStringList{u"NextTrackRequest:#NEXT"_s});
  Dispatch("#CLNTARCP2");
  ASSERT_EQ(peer->sent.size(), 1);
  EXPECT_TRUE(peer->sent[0].startsWith("#000T"));
}

TEST_F(DispatchTest, IdentificationWithoutSeparatorsGivesARowOfEmptyFields) {
  Dispatch("#USR");
  Dispatch("#USRjust text");
  ASSERT_EQ(L().List().Count(), 2);
  for (const ListenerConnection& row : L().List().Rows()) {
    EXPECT_TRUE(row.Version.isEmpty() && row.Colour.isEmpty());
    EXPECT_EQ(row.Address, u"10.0.0.1"_s);
  }
  // The second empty nick clashes with the first, so it gets a suffix of its own.
  EXPECT_TRUE(L().List().Rows()[0].Nick.isEmpty());
  EXPECT_TRUE(L().List().Rows()[1].Nick.startsWith(u'_'));
  // Two rows for one connection: its close removes the first.
  const quint64 second = L().List().Rows()[1].Id;
  peer->PeerCloses();
  ASSERT_EQ(L().List().Count(), 1);
  EXPECT_EQ(L().List().Rows()[0].Id, second);
}

}  // namespace
}  // namespace tw
