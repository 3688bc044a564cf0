#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "stream/StreamServer.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using test::WaitUntil;

const QByteArray kPlayRequest =
    "GET / HTTP/1.1\r\nAccept: */*\r\nUser-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1\r\n"
    "Pragma: xPlayStrm=1\r\nPragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\n"
    "Connection: Close\r\n\r\n";

// A player on a bare socket: it sends its request and then reads, or not at all (a small
// receive buffer, so the server's writes back up at once).
class BarePlayer {
 public:
  BarePlayer(quint16 port, bool reads) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (!reads) {
      const int small = 2048;
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                 ::send(fd_, kPlayRequest.constData(), size_t(kPlayRequest.size()), MSG_NOSIGNAL) ==
                     kPlayRequest.size();
  }
  ~BarePlayer() { Close(false); }

  bool connected() const { return connected_; }
  // What has arrived so far, without waiting.
  qint64 Read() {
    char buffer[65536];
    ssize_t n;
    while ((n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
      received_ += n;
    }
    return received_;
  }
  // reset: at once, dropping what the server has sent and the player not read.
  void Close(bool reset) {
    if (fd_ < 0) {
      return;
    }
    if (reset) {
      const linger hard{1, 0};
      ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  qint64 received_ = 0;
};

// The encoder's part: packets from a thread of its own until stopped (also when a check
// fails midway).
class Encoder {
 public:
  Encoder(StreamServer& server, int packetBytes)
      : thread_([this, &server, packetBytes] {
          qint64 ms = 0;
          while (feeding_.load()) {
            server.Packet(QByteArray(packetBytes, 'p'), ms += 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }) {}
  ~Encoder() { Stop(); }
  void Stop() {
    feeding_.store(false);
    if (thread_.joinable()) {
      thread_.join();
    }
  }

 private:
  std::atomic<bool> feeding_{true};
  std::thread thread_;
};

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
  Encoder encoder(server, kPacketBytes);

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
