#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QPointer>
#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include "platform/net/IoThread.h"
#include "platform/net/IoThreadPool.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

using Ending = IoConnection::Ending;

// Distinct bytes for the n-th message, so a swap, a loss or a join shows.
QByteArray Piece(int n, int size) {
  const QByteArray head = QByteArray::number(n) + ':';
  return head + QByteArray(size - head.size(), static_cast<char>('A' + n % 26));
}

// One peer of a connection: the far end of a local socket pair. SOCK_SEQPACKET keeps the
// boundary of every send, so one receive returns what one send carried.
struct Peer {
  int fd = -1;
  QPointer<IoConnection> connection;
  QList<QByteArray> expected;  // every message handed to the connection, in order
  QList<QByteArray> got;       // every receive, in order
  QByteArray stream;           // SOCK_STREAM: the bytes received
  QList<Ending> endings;
  bool eof = false;

  ~Peer() {
    delete connection.data();
    if (fd >= 0) {
      ::close(fd);
    }
  }
  // Takes what has arrived, without waiting.
  void Drain() {
    char buffer[256 * 1024];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
      got << QByteArray(buffer, n);
      stream.append(buffer, n);
    }
    if (n == 0) {
      eof = true;
    }
  }
};

class IoThreadPoolTest : public ::testing::Test {
 protected:
  std::unique_ptr<Peer> Connect(IoThreadPool& pool, int type = SOCK_SEQPACKET,
                                qint64 backlogLimit = IoConnection::kSendBacklogLimit) {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, type, 0, pair), 0);
    auto peer = std::make_unique<Peer>();
    peer->fd = pair[1];
    peer->connection = pool.Adopt(pair[0], nullptr, backlogLimit);
    EXPECT_NE(peer->connection, nullptr);
    Peer* p = peer.get();
    QObject::connect(peer->connection, &IoConnection::Ended,
                     [p](Ending why) { p->endings << why; });
    return peer;
  }
  void Write(Peer& peer, const QByteArray& message) {
    peer.expected << message;
    ASSERT_TRUE(peer.connection->Write(message));
  }
};

TEST_F(IoThreadPoolTest, EachMessageLeavesInASendOfItsOwnAlsoWhenItHadToWait) {
  IoThreadPool pool(2);
  auto peer = Connect(pool);
  // Far more than the socket's buffer holds while the peer does not read.
  for (int n = 0; n < 3000; ++n) {
    Write(*peer, Piece(n, 300 + n % 11));
  }
  pool.SendToAll("#RSTP", {peer->connection});
  peer->expected << "#RSTP";
  ASSERT_TRUE(test::WaitUntil([&] {
    peer->Drain();
    return peer->got.size() >= peer->expected.size();
  }));
  EXPECT_EQ(peer->got, peer->expected);
  EXPECT_TRUE(peer->endings.isEmpty());
  EXPECT_EQ(pool.UnsentBytes(), 0);
}

TEST_F(IoThreadPoolTest, AMessageToAllReachesEveryConnectionOnceAndInOrderWhileTheyComeAndGo) {
  // By a list of handles per message, and by a group kept as connections come and go, with
  // now and then one connection left out (a newcomer announced to the others).
  for (const bool byGroup : {false, true}) {
    SCOPED_TRACE(byGroup ? "group" : "list");
    IoThreadPool pool(3);
    IoSendGroup group;
    std::vector<std::unique_ptr<Peer>> peers;
    auto join = [&] {
      peers.push_back(Connect(pool));
      group.Add(*peers.back()->connection);
    };
    for (int i = 0; i < 24; ++i) {
      join();
    }
    size_t firstOpen = 0;  // peers before it are closed
    for (int step = 0; step < 400; ++step) {
      const QByteArray toAll = "#00ST" + QByteArray::number(step) + '|';
      const Peer* except = byGroup && step % 7 == 3 ? peers[peers.size() - 1].get() : nullptr;
      std::vector<IoConnection*> open;
      for (size_t i = firstOpen; i < peers.size(); ++i) {
        open.push_back(peers[i]->connection);
        if (peers[i].get() != except) {
          peers[i]->expected << toAll;
        }
      }
      if (byGroup) {
        pool.SendToGroup(toAll, group, except ? except->connection.data() : nullptr);
      } else {
        pool.SendToAll(toAll, open);
      }
      // One message to a single connection between those to all.
      Peer& one = *peers[firstOpen + size_t(step) % (peers.size() - firstOpen)];
      Write(one, "#W" + QByteArray::number(step) + '|');
      if (step % 20 == 19) {
        join();
        // The oldest leaves; what it was sent is still delivered. Its handle goes at once.
        group.Remove(*peers[firstOpen]->connection);
        delete peers[firstOpen]->connection.data();
        ++firstOpen;
      }
      if (step % 50 == 0) {
        test::WaitUntil([] { return false; }, 1);
      }
      for (auto& p : peers) {
        p->Drain();
      }
    }
    ASSERT_TRUE(test::WaitUntil([&] {
      bool all = true;
      for (auto& p : peers) {
        p->Drain();
        all = all && p->got.size() >= p->expected.size();
      }
      return all;
    }));
    for (size_t i = 0; i < peers.size(); ++i) {
      EXPECT_EQ(peers[i]->got, peers[i]->expected) << "connection " << i;
      EXPECT_TRUE(peers[i]->endings.isEmpty());
    }
    for (size_t i = 0; i < firstOpen; ++i) {
      EXPECT_TRUE(test::WaitUntil([&] {
        peers[i]->Drain();
        return peers[i]->eof;
      })) << "closed connection "
          << i;
    }
    EXPECT_EQ(group.Size(), int(peers.size() - firstOpen));
  }
}

TEST_F(IoThreadPoolTest, AConnectionGoneWithMessagesStillQueuedDeliversThemAndLeavesNoBuffer) {
  IoThreadPool pool(1);
  auto peer = Connect(pool, SOCK_STREAM, 64 * 1024 * 1024);
  QByteArray expected;
  for (int n = 0; n < 64; ++n) {
    const QByteArray piece = Piece(n, 64 * 1024);
    expected += piece;
    peer->connection->Write(piece);
  }
  // The handle and every copy of the messages on this side go before the thread has sent
  // them; the thread's queue holds the only references.
  delete peer->connection.data();
  ASSERT_TRUE(test::WaitUntil([&] {
    peer->Drain();
    return peer->eof;
  }));
  EXPECT_TRUE(peer->stream == expected);
  EXPECT_EQ(pool.UnsentBytes(), 0);
}

TEST_F(IoThreadPoolTest, APeerThatStopsReadingIsDroppedByItsThreadWithoutDelayingTheOthers) {
  IoThreadPool pool(1);  // both on the same thread
  auto stalled = Connect(pool, SOCK_STREAM, 256 * 1024);
  // The test hands over all its messages at once, faster than any reader takes them.
  auto reader = Connect(pool, SOCK_STREAM, 64 * 1024 * 1024);
  QByteArray expected;
  for (int n = 0; n < 100; ++n) {
    const QByteArray piece = Piece(n, 64 * 1024);
    expected += piece;
    stalled->connection->Write(piece);
    reader->connection->Write(piece);
    reader->Drain();
  }
  ASSERT_TRUE(test::WaitUntil([&] {
    reader->Drain();
    return reader->stream.size() >= expected.size() && !stalled->endings.isEmpty();
  }));
  EXPECT_TRUE(reader->stream == expected);
  EXPECT_TRUE(reader->endings.isEmpty());
  EXPECT_EQ(stalled->endings, QList<Ending>{Ending::SlowReader});
  EXPECT_FALSE(stalled->connection->IsOpen());
  EXPECT_TRUE(stalled->connection->Write("late"));  // nothing happens, and that is no failure
}

TEST_F(IoThreadPoolTest, PeersThatDoNotReadAreDroppedOnceTheirTotalPassesThePoolsBound) {
  constexpr qint64 kTotal = 1024 * 1024;
  IoThreadPool pool(2, kTotal);
  std::vector<std::unique_ptr<Peer>> peers;
  std::vector<IoConnection*> all;
  for (int i = 0; i < 20; ++i) {
    // Each alone may fall far behind; together they may not.
    peers.push_back(Connect(pool, SOCK_STREAM, 64 * 1024 * 1024));
    all.push_back(peers.back()->connection);
  }
  const QByteArray chunk = Piece(1, 64 * 1024);
  qint64 most = 0;
  for (int n = 0; n < 40; ++n) {
    pool.SendToAll(chunk, all);
    test::WaitUntil([] { return false; }, 1);
    most = std::max(most, pool.UnsentBytes());
  }
  ASSERT_TRUE(test::WaitUntil([&] {
    for (auto& p : peers) {
      if (p->endings.isEmpty()) {
        return false;
      }
    }
    return true;
  }));
  for (auto& p : peers) {
    EXPECT_EQ(p->endings, QList<Ending>{Ending::SlowReader});
  }
  // Each thread may take one message past the bound, and hold one more for a moment while it
  // drops its peer.
  EXPECT_LE(most, kTotal + 2 * pool.ThreadCount() * chunk.size());
  EXPECT_EQ(pool.UnsentBytes(), 0);
}

TEST_F(IoThreadPoolTest, ReadsComeInOrderAndAFloodWaitsWhileTheMainThreadIsBusy) {
  IoThreadPool pool(1);
  auto peer = Connect(pool, SOCK_STREAM);
  QByteArray received;
  qsizetype largest = 0;
  QObject::connect(peer->connection, &IoConnection::Received, [&](const QByteArray& bytes) {
    received += bytes;
    largest = std::max(largest, bytes.size());
  });
  const QByteArray flood = Piece(5, 8 * 1024 * 1024);
  std::atomic<qint64> written{0};
  std::thread writer([&] {
    while (written < flood.size()) {
      const ssize_t n = ::send(peer->fd, flood.constData() + written,
                               size_t(flood.size() - written), MSG_NOSIGNAL);
      if (n <= 0) {
        break;
      }
      written += n;
    }
  });
  // The main thread takes nothing for a while: the thread stops reading, so TCP (here the
  // socket's buffer) holds the peer back instead of the station's memory growing.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LT(written.load(), flood.size());
  const bool all = test::WaitUntil([&] { return received.size() >= flood.size(); }, 20000);
  writer.join();
  ASSERT_TRUE(all);
  EXPECT_TRUE(received == flood);
  EXPECT_LE(largest, IoConnection::kReceiveLimit);
}

TEST_F(IoThreadPoolTest, FinishDeliversWhatIsQueuedWithinItsWait) {
  IoThreadPool pool(2);
  auto late = Connect(pool, SOCK_STREAM, 64 * 1024 * 1024);  // reads only after a while
  auto dead = Connect(pool, SOCK_STREAM, 64 * 1024 * 1024);  // never reads
  const QByteArray last = Piece(9, 4 * 1024 * 1024);
  late->connection->Write(last);
  late->connection->Write("#RSTP");
  dead->connection->Write(last);
  test::WaitUntil([] { return false; }, 50);
  QByteArray got;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    char buffer[64 * 1024];
    ssize_t n;
    while ((n = ::recv(late->fd, buffer, sizeof buffer, 0)) > 0) {
      got.append(buffer, n);
    }
  });
  QElapsedTimer timer;
  timer.start();
  pool.Finish(1500);
  const qint64 took = timer.elapsed();
  reader.join();
  EXPECT_TRUE(got == last + "#RSTP");
  EXPECT_GE(took, 1400);  // the peer that never reads is waited for, but only so long
  EXPECT_LT(took, 3000);
}

// Messages posted faster than the thread carries them out wait in the poster, not in memory:
// after every post the commands not yet carried out stay within the limit and one command.
TEST(IoThreadTest, PostsWaitWhileTheCommandsNotCarriedOutPassTheLimit) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
  std::atomic<qint64> unsent{0};
  IoThread thread(unsent, qint64(1) << 40, [] {});
  constexpr qint64 kLimit = 64 * 1024;
  thread.SetPendingLimit(kLimit);
  IoCommand add;
  add.kind = IoCommand::Kind::Add;
  add.id = 1;
  add.socket = std::make_shared<IoSocket>();
  add.socket->id = 1;
  add.socket->fd = pair[0];
  add.socket->backlogLimit = qint64(1) << 40;
  add.socket->gate = std::make_shared<IoReadGate>();
  thread.Post(std::move(add));

  constexpr int kMessages = 3000;
  constexpr int kSize = 4096;
  qint64 expected = 0;
  std::atomic<qint64> received{0};
  std::thread reader([&] {
    char buffer[64 * 1024];
    while (received.load() < qint64(kMessages) * kSize) {
      const ssize_t n = ::recv(pair[1], buffer, sizeof buffer, 0);
      if (n > 0) {
        received += n;
      } else if (n < 0 && errno == EAGAIN) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // a slow reader
      } else {
        break;
      }
    }
  });
  qint64 most = 0;
  for (int n = 0; n < kMessages; ++n) {
    IoCommand send;
    send.kind = IoCommand::Kind::Send;
    send.id = 1;
    send.bytes = Piece(n, kSize);
    expected += kSize;
    thread.Post(std::move(send));
    most = std::max(most, thread.Pending());
  }
  EXPECT_LE(most, kLimit + 2 * kSize);
  reader.join();
  EXPECT_EQ(received.load(), expected);
  ::close(pair[1]);
}

}  // namespace
}  // namespace tw
