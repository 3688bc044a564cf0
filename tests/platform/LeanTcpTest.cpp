#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QPointer>
#include <QTcpSocket>
#include <memory>

#include "QtPrinters.h"
#include "platform/net/LeanTcpServer.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using Ending = LeanTcpConnection::Ending;

// A lean server on a free loopback port, one QTcpSocket client, and what the server's side of
// the connection reported.
class LeanTcpTest : public ::testing::Test {
 protected:
  void Start(qint64 backlogLimit = LeanTcpConnection::kSendBacklogLimit,
             const QString& from = u"127.0.0.1"_s) {
    server = std::make_unique<LeanTcpServer>(nullptr, backlogLimit);
    ASSERT_TRUE(server->listen(QHostAddress::Any, 0));
    QObject::connect(server.get(), &LeanTcpServer::Connected, [this](LeanTcpConnection* c) {
      connection = c;
      QObject::connect(c, &LeanTcpConnection::Received, [this](const QByteArray& bytes) {
        received += bytes;
        reads.push_back(bytes.size());
      });
      QObject::connect(c, &LeanTcpConnection::Failed, [this](int code) { failures << code; });
      QObject::connect(c, &LeanTcpConnection::Ended, [this](Ending why) { endings << why; });
    });
    QObject::connect(&client, &QTcpSocket::readyRead, [this] {
      if (clientReads) {
        clientGot += client.readAll();
      }
    });
    client.bind(QHostAddress(from));
    client.connectToHost(QHostAddress(u"127.0.0.1"_s), server->serverPort());
    ASSERT_TRUE(test::WaitUntil([this] { return connection != nullptr; }));
  }
  void ClientSends(const QByteArray& bytes) {
    client.write(bytes);
    client.flush();
  }

  std::unique_ptr<LeanTcpServer> server;
  QPointer<LeanTcpConnection> connection;
  QTcpSocket client;
  bool clientReads = true;
  QByteArray clientGot;
  QByteArray received;
  std::vector<qsizetype> reads;
  QList<int> failures;
  QList<Ending> endings;
};

// Distinct bytes for the n-th write (its number, then one letter), so a swap or a lost
// piece shows.
QByteArray Piece(int n, int size) {
  const QByteArray head = QByteArray::number(n) + ':';
  return head + QByteArray(size - head.size(), static_cast<char>('A' + n % 26));
}

TEST_F(LeanTcpTest, WritesTheKernelDoesNotTakeAreQueuedAndFlushedInOrder) {
  Start(128 * 1024 * 1024);
  clientReads = false;
  client.setReadBufferSize(1);  // the client holds back, so the kernel's buffers fill
  QByteArray expected;
  // Far beyond what the kernel's buffers take on loopback, however far they grow.
  for (int n = 0; n < 64; ++n) {
    const QByteArray piece = Piece(n, 1024 * 1024 + n);
    expected += piece;
    ASSERT_TRUE(connection->Write(piece));
    test::WaitUntil([] { return false; }, 2);  // let the write notifier run between writes
  }
  ASSERT_TRUE(test::WaitUntil([&] { return connection->BytesQueued() > 0; }));
  client.setReadBufferSize(0);
  clientReads = true;
  clientGot += client.readAll();
  ASSERT_TRUE(test::WaitUntil([&] { return clientGot.size() >= expected.size(); }, 20000));
  EXPECT_TRUE(clientGot == expected);
  EXPECT_EQ(connection->BytesQueued(), 0);
  EXPECT_TRUE(connection->IsOpen());
  EXPECT_TRUE(endings.isEmpty());
}

TEST_F(LeanTcpTest, ReadsAreBoundedPiecesOfTheStreamAndThePeersCloseEndsIt) {
  Start();
  const QByteArray flood = Piece(3, 200 * 1024);
  ClientSends(flood);
  client.disconnectFromHost();
  ASSERT_TRUE(test::WaitUntil([&] { return !endings.isEmpty(); }));
  EXPECT_TRUE(received == flood);
  for (qsizetype n : reads) {
    EXPECT_LE(n, LeanTcpConnection::kReceiveLimit);
  }
  EXPECT_EQ(endings, QList<Ending>{Ending::PeerClosed});
  EXPECT_TRUE(failures.isEmpty());  // an ordinary close is no error
  EXPECT_FALSE(connection->IsOpen());
  EXPECT_TRUE(connection->Write("late"));  // nothing happens, and that is no failure
  test::WaitUntil([] { return false; }, 50);
  EXPECT_EQ(endings.size(), 1);
}

TEST_F(LeanTcpTest, APeerPastTheBacklogLimitIsDroppedAfterTheWrite) {
  Start(256 * 1024);
  clientReads = false;
  client.setReadBufferSize(1);
  const QByteArray chunk = Piece(1, 64 * 1024);
  int writes = 0;
  while (connection->IsOpen() && writes < 1000) {
    ASSERT_TRUE(connection->Write(chunk));
    ++writes;
    EXPECT_TRUE(endings.isEmpty());  // never reported from inside the write
    test::WaitUntil([] { return false; }, 2);
  }
  ASSERT_FALSE(connection->IsOpen());
  ASSERT_TRUE(test::WaitUntil([&] { return !endings.isEmpty(); }));
  EXPECT_EQ(endings, QList<Ending>{Ending::SlowReader});
  EXPECT_EQ(connection->BytesQueued(), 0);  // the backlog is let go
  // What the kernel had taken still arrives, then the end.
  client.setReadBufferSize(0);
  clientReads = true;
  clientGot += client.readAll();
  EXPECT_TRUE(
      test::WaitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 5000));
}

TEST_F(LeanTcpTest, OneMessageLargerThanTheBacklogLimitIsStillTaken) {
  Start(64 * 1024);
  clientReads = false;
  client.setReadBufferSize(1);
  // The contact list of thousands of listeners: one message, longer than the bound.
  const QByteArray list = Piece(5, 8 * 1024 * 1024);
  ASSERT_TRUE(connection->Write(list));
  test::WaitUntil([] { return false; }, 20);
  EXPECT_TRUE(connection->IsOpen());
  client.setReadBufferSize(0);
  clientReads = true;
  clientGot += client.readAll();
  ASSERT_TRUE(test::WaitUntil([&] { return clientGot.size() >= list.size(); }, 20000));
  EXPECT_TRUE(clientGot == list);
  EXPECT_TRUE(endings.isEmpty());
}

TEST_F(LeanTcpTest, CloseDeliversWhatWasWrittenThenEndsAndDeletesItself) {
  Start();
  clientReads = false;
  client.setReadBufferSize(1);
  const QByteArray last = Piece(7, 3 * 1024 * 1024 / 4);
  ASSERT_TRUE(connection->Write("first|"));
  ASSERT_TRUE(connection->Write(last));
  connection->Close();
  EXPECT_FALSE(connection->IsOpen());
  test::WaitUntil([] { return false; }, 50);
  client.setReadBufferSize(0);
  clientReads = true;
  clientGot += client.readAll();
  ASSERT_TRUE(
      test::WaitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 5000));
  EXPECT_TRUE(clientGot == "first|" + last);
  EXPECT_TRUE(test::WaitUntil([&] { return connection.isNull(); }, 2000));
  EXPECT_TRUE(endings.isEmpty());  // nothing is emitted for the station's own close
}

TEST_F(LeanTcpTest, PeerAddressIsDottedAlsoWhenMappedIntoIpv6) {
  // The server listens on every address, so an IPv4 peer arrives IPv4-mapped.
  Start(LeanTcpConnection::kSendBacklogLimit, u"127.0.0.2"_s);
  EXPECT_EQ(connection->PeerAddress(), u"127.0.0.2"_s);

  struct Case {
    int family;
    const char* address;
    QString shown;
  };
  const Case cases[] = {
      {AF_INET6, "::ffff:10.1.2.3", u"10.1.2.3"_s},
      {AF_INET, "192.168.0.7", u"192.168.0.7"_s},
      {AF_INET6, "::1", u"::1"_s},
      {AF_INET6, "2001:db8::5", u"2001:db8::5"_s},
  };
  for (const Case& c : cases) {
    sockaddr_storage storage{};
    storage.ss_family = static_cast<sa_family_t>(c.family);
    void* where = c.family == AF_INET
                      ? static_cast<void*>(&reinterpret_cast<sockaddr_in*>(&storage)->sin_addr)
                      : static_cast<void*>(&reinterpret_cast<sockaddr_in6*>(&storage)->sin6_addr);
    ASSERT_EQ(::inet_pton(c.family, c.address, where), 1) << c.address;
    EXPECT_EQ(LeanTcpConnection::AddressText(&storage), c.shown) << c.address;
  }
  sockaddr_storage unix{};
  unix.ss_family = AF_UNIX;
  EXPECT_EQ(LeanTcpConnection::AddressText(&unix), QString());
}

// A local socket that keeps the boundaries of each send, so what one send carried is what one
// receive returns: the station's peers read a message per receive.
class LeanMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0, pair), 0);
    peer = pair[1];
    connection = LeanTcpConnection::Adopt(pair[0], nullptr);
    ASSERT_NE(connection, nullptr);
    QObject::connect(connection, &LeanTcpConnection::Ended, [this](Ending why) { endings << why; });
  }
  void TearDown() override {
    delete connection.data();
    if (peer >= 0) {
      ::close(peer);
    }
  }
  // Every send that has arrived, one entry each.
  QList<QByteArray> Receives() {
    QList<QByteArray> got;
    char buffer[64 * 1024];
    ssize_t n;
    while ((n = ::recv(peer, buffer, sizeof buffer, 0)) > 0) {
      got << QByteArray(buffer, n);
    }
    return got;
  }

  int peer = -1;
  QPointer<LeanTcpConnection> connection;
  QList<Ending> endings;
};

TEST_F(LeanMessageTest, EachWriteOfOneHandlerLeavesInASendOfItsOwn) {
  const QList<QByteArray> messages = {"#STP1", "#BAN#MRadio|\xc2\xfb|", "#000F", "@COUNT|5|"};
  for (const QByteArray& m : messages) {
    ASSERT_TRUE(connection->Write(m));
  }
  EXPECT_EQ(Receives(), messages);
  EXPECT_EQ(connection->BytesQueued(), 0);
}

TEST_F(LeanMessageTest, MessagesTheKernelCouldNotTakeYetStillLeaveOneASend) {
  // The peer reads nothing until the kernel's buffer is full and messages wait in the queue.
  QList<QByteArray> written;
  for (int n = 0; connection->BytesQueued() == 0 || n < 4; ++n) {
    ASSERT_LT(n, 100000);
    written << Piece(n, 500 + n % 7);
    ASSERT_TRUE(connection->Write(written.back()));
  }
  QList<QByteArray> got;
  ASSERT_TRUE(test::WaitUntil([&] {
    got += Receives();
    return got.size() >= written.size();
  }));
  EXPECT_EQ(got, written);
  EXPECT_EQ(connection->BytesQueued(), 0);
  EXPECT_TRUE(endings.isEmpty());
}

TEST_F(LeanMessageTest, AWriteToAClosedPeerEndsTheConnectionLaterNotInsideTheWrite) {
  ::close(peer);
  peer = -1;
  EXPECT_TRUE(connection->Write("#RSTP"));
  EXPECT_TRUE(endings.isEmpty());
  ASSERT_TRUE(test::WaitUntil([&] { return !endings.isEmpty(); }));
  EXPECT_EQ(endings, QList<Ending>{Ending::PeerClosed});
}

}  // namespace
}  // namespace tw
