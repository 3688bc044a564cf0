#include <gtest/gtest.h>

#include <netinet/in.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/text/LineFile.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using test::FreePort;

// A broadcasting headless station whose players are told to stop when it ends
// ([Radio] DisconnectUser).
class ExitDelivery : public ::testing::Test {
 protected:
  void SetUp() override {
    chatPort = FreePort();
    ASSERT_TRUE(LineFile::Write(home.path() + u"/options.ini"_s,
                                {u"[Radio]"_s, u"Port=%1"_s.arg(FreePort()), u"DisconnectUser=1"_s})
                    .ok());
    station.start(QString::fromUtf8(TW_BINARY_DIR "/tonwell-station"),
                  {u"--headless"_s, u"--demo"_s, u"--home"_s, home.path(), u"--chat-port"_s,
                   QString::number(chatPort), u"--service-port"_s, QString::number(FreePort())});
    ASSERT_TRUE(station.waitForStarted(10000));
    ASSERT_TRUE(test::WaitUntil(
        [&] { return station.state() != QProcess::Running || station.canReadLine(); }, 60000));
    ASSERT_EQ(station.state(), QProcess::Running) << station.readAllStandardError().toStdString();
  }
  void Terminate() {
    took.start();
    ::kill(pid_t(station.processId()), SIGTERM);
  }
  bool Ended() {
    const bool ended =
        test::WaitUntil([&] { return station.state() == QProcess::NotRunning; }, 30000);
    return ended && station.exitCode() == 0;
  }

  QTemporaryDir home;
  int chatPort = 0;
  QProcess station;
  QElapsedTimer took;
};

// Each player gets "#RSTP" before its connection closes, also one that keeps sending while
// the station goes, and the wait for them is bounded.
TEST_F(ExitDelivery, EveryPlayerGetsTheStopMessageBeforeTheCloseOnSigterm) {
  struct Player {
    QTcpSocket socket;
    QByteArray got;
  };
  Player players[3];
  for (Player& p : players) {
    QObject::connect(&p.socket, &QTcpSocket::readyRead, [&p] { p.got += p.socket.readAll(); });
    p.socket.connectToHost(QHostAddress::LocalHost, quint16(chatPort));
  }
  ASSERT_TRUE(test::WaitUntil([&] {
    for (Player& p : players) {
      if (!p.got.startsWith("#STP1")) {
        return false;
      }
    }
    return true;
  }));
  // The last one never stops talking: the station's end finds its bytes unread.
  QTimer chatter;
  QObject::connect(&chatter, &QTimer::timeout, [&] {
    if (players[2].socket.state() == QAbstractSocket::ConnectedState) {
      players[2].socket.write("#RQQL");
    }
  });
  chatter.start(1);
  test::WaitUntil([] { return false; }, 200);

  Terminate();
  ASSERT_TRUE(Ended());
  for (Player& p : players) {
    EXPECT_TRUE(test::WaitUntil(
        [&] { return p.socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
    p.got += p.socket.readAll();
    EXPECT_TRUE(p.got.endsWith("#RSTP")) << p.got.constData();
  }
  EXPECT_LT(took.elapsed(), 15000);
}

// A player that fell behind (the kernel holds all it takes, more waits in the station) still
// gets everything it was sent, then "#RSTP", when it reads on while the station ends.
TEST_F(ExitDelivery, APlayerBehindGetsWhatWasQueuedAndTheStopMessage) {
  const int slow = ::socket(AF_INET, SOCK_STREAM, 0);
  const int small = 4096;
  ::setsockopt(slow, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(quint16(chatPort));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(slow, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  ASSERT_EQ(::send(slow, "#USR0.6|Ann|FF0000|", 19, 0), 19);
  QTcpSocket talker;
  QByteArray relayed;  // what the station sends Bob: his own messages among the rest
  QObject::connect(&talker, &QTcpSocket::readyRead, [&] { relayed += talker.readAll(); });
  talker.connectToHost(QHostAddress::LocalHost, quint16(chatPort));
  ASSERT_TRUE(talker.waitForConnected(5000));
  talker.write("#USR0.6|Bob|FF0000|");
  test::WaitUntil([] { return false; }, 300);
  // About 3 MB of chat for Ann, who reads none of it: more than the kernels of both ends take
  // on loopback, less than the station's bound on a connection's backlog beyond that.
  const QByteArray text(4000, 'x');
  for (int i = 0; i < 750; ++i) {
    talker.write("#MBob|" + text + "|FF0000");
    test::WaitUntil([] { return false; }, 2);
  }
  // The station ends once it has relayed what it read (to Bob as to Ann), however long a busy
  // machine makes it take.
  qsizetype seen = -1;
  QElapsedTimer quiet;
  quiet.start();
  test::WaitUntil(
      [&] {
        if (relayed.size() != seen) {
          seen = relayed.size();
          quiet.restart();
        }
        return quiet.elapsed() > 1000;
      },
      60000);
  Terminate();
  QByteArray got;
  char buffer[64 * 1024];
  for (;;) {
    pollfd p{slow, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) {
      break;
    }
    const ssize_t n = ::recv(slow, buffer, sizeof buffer, 0);
    if (n <= 0) {
      break;
    }
    got.append(buffer, n);
  }
  ::close(slow);
  ASSERT_TRUE(Ended());
  EXPECT_TRUE(got.endsWith("#RSTP"))
      << got.size() << " bytes, ending " << got.right(20).constData();
  // Ann, behind, got every message Bob, who kept up, was sent. A chat message that TCP split
  // over two of the station's reads is not relayed whole (the protocol has no framing), more of
  // them on a busy machine; most are.
  test::WaitUntil([&] { return talker.state() == QAbstractSocket::UnconnectedState; }, 10000);
  EXPECT_EQ(got.count("#MBob|"), relayed.count("#MBob|"));
  EXPECT_GT(got.count("#MBob|"), 375);
}

}  // namespace
}  // namespace tw
