#include <gtest/gtest.h>

#include <QCoreApplication>

#include "stream/BarePlayer.h"
#include "stream/StreamServer.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using test::BareEncoder;
using test::BarePlayer;
using test::WaitUntil;

// Players that come and go by the dozen while packets wait for them, some stalled and cut
// off hard, some leaving in order: each is reported once as it comes and once as it goes, in
// few changes, nothing the server had queued for them outlives them (AddressSanitizer), and
// the player that reads is served throughout. The session ends from the main thread while
// the encoder's thread still feeds it, as a stop of the engine does.
TEST(StreamChurnTest, PlayersComingAndGoingWhilePacketsWaitLeaveNothingBehind) {
  StreamServer server;
  int changes = 0;
  int came = 0;
  int went = 0;
  QObject::connect(&server, &StreamServer::ListenersChanged, [&](const ListenerChange& change) {
    ++changes;
    for (const ListenerChange::Entry& e : change.entries) {
      (e.connected ? came : went)++;
      EXPECT_EQ(e.address, u"127.0.0.1"_s);
    }
  });
  ASSERT_TRUE(server.Start(0, 0).ok());
  // 1,600 bytes every 2 ms, and the rate the session claims to match: the stalled players
  // stay within the lag cap until they go.
  constexpr int kPacketBytes = 1600;
  server.StartSession(QByteArray(64, 'h'), kPacketBytes, kPacketBytes * 8 * 500);
  BareEncoder encoder(server, kPacketBytes);

  BarePlayer reader(server.Port(), true);
  ASSERT_TRUE(reader.connected());
  ASSERT_TRUE(WaitUntil([&] { return came == 1 && reader.Read() > 0; }));
  constexpr int kRounds = 4;
  constexpr int kPerRound = 24;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::unique_ptr<BarePlayer>> players;
    for (int i = 0; i < kPerRound; ++i) {
      players.push_back(std::make_unique<BarePlayer>(server.Port(), false));
      ASSERT_TRUE(players.back()->connected());
    }
    const int expected = 1 + (round + 1) * kPerRound;
    ASSERT_TRUE(WaitUntil([&] { return came == expected; })) << came;
    const qint64 before = reader.Read();
    // Long enough for the stalled players' kernel buffers to fill and the server to queue.
    ASSERT_TRUE(WaitUntil([&] { return reader.Read() > before + 64 * 1024; }))
        << "the reader is served while the others stall";
    for (int i = 0; i < kPerRound; ++i) {
      players[std::size_t(i)]->Close(i % 2 == 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return went == (round + 1) * kPerRound; }, 15000)) << went;
  }
  EXPECT_EQ(server.ClientCount(), 1);
  EXPECT_EQ(server.ClientAddresses(), QStringList{u"127.0.0.1"_s});
  EXPECT_LT(changes, came + went) << "listeners reach the main thread batched";

  server.EndSession();  // from this thread, while the encoder's still pushes packets
  encoder.Stop();
  ASSERT_TRUE(WaitUntil([&] { return went == came; })) << "the session's end closes the reader";
  server.Stop();
}

}  // namespace
}  // namespace tw
