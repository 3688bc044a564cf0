#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>

#include "chat/RefusalReporter.h"
#include "support/ListenerFixture.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;
using test::ListenerFixture;
using test::Player;

class AdmissionTest : public ListenerFixture {};

// A connection from the loopback address `from` (host order) to port that never sends a byte and
// is never read: what a flood holds open. -1 when no socket could be made.
int IdleConnection(quint16 port, quint32 from) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    return -1;
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(from);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    ::close(fd);
    return -1;
  }
  ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
  return fd;
}

// Idle connections from one host, past its limit, on either port: refused at once and
// unheard, while other hosts (and the admin's own machine) are still taken in.
TEST_F(AdmissionTest, ConnectionsPastThePerAddressLimitAreClosedUnheard) {
  const int limit = station->Installation().ConnectionsPerAddress;
  ASSERT_GT(limit, 0);
  struct Case {
    const char* port;
    std::function<quint16()> bound;
    const int* accepted;
  };
  const Case cases[] = {{"chat", [this] { return ChatPort(); }, &chatAccepted},
                        {"service", [this] { return ServicePort(); }, &serviceAccepted}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    const int before = *c.accepted;
    std::vector<std::unique_ptr<Player>> flood;
    for (int n = 0; n < limit; ++n) {
      flood.push_back(std::make_unique<Player>(c.bound(), u"127.0.0.9"_s));
    }
    ASSERT_TRUE(test::WaitUntil([&] { return *c.accepted == before + limit; }));
    Player refused(c.bound(), u"127.0.0.9"_s);
    EXPECT_TRUE(refused.WaitClosed());
    EXPECT_TRUE(refused.received.isEmpty());  // not even a greeting
    Player other(c.bound(), u"127.0.0.10"_s);
    EXPECT_TRUE(test::WaitUntil([&] { return *c.accepted == before + limit + 1; }));
    EXPECT_EQ(other.socket.state(), QAbstractSocket::ConnectedState);
    // Once one of the flood leaves, the host may connect again.
    flood.pop_back();
    ASSERT_TRUE(test::WaitUntil([&] {
      PeerServer& server = c.bound() == ChatPort() ? static_cast<PeerServer&>(L().Chat())
                                                   : static_cast<PeerServer&>(L().Service());
      return server.ConnectionsFrom(u"127.0.0.9"_s) == limit - 1;
    }));
    Player again(c.bound(), u"127.0.0.9"_s);
    EXPECT_TRUE(test::WaitUntil([&] { return *c.accepted == before + limit + 2; }));
  }
  // One line for the refusals of a minute, not one a connection.
  int lines = 0;
  for (const QString& line : ReportLines()) {
    lines += line.startsWith(u"Соединение отклонено (127.0.0.9)"_s) ? 1 : 0;
  }
  EXPECT_EQ(lines, 1);

  // The admin's address is not limited.
  const int before = chatAccepted;
  std::vector<std::unique_ptr<Player>> admin;
  for (int n = 0; n < limit + 4; ++n) {
    admin.push_back(std::make_unique<Player>(ChatPort(), u"127.0.0.1"_s));
  }
  EXPECT_TRUE(test::WaitUntil([&] { return chatAccepted == before + limit + 4; }));
}

// An IPv6 host may take any address of its /64: the limit counts the /64, not the address.
TEST_F(AdmissionTest, IPv6HostsCountByTheirSlash64) {
  L().Service().SetLimits({2, 0, {}});
  QStringList refused;
  QObject::connect(&L().Service(), &PeerServer::Refused,
                   [&](const QString& address, const QString&) { refused << address; });
  const QString addresses[] = {u"2001:db8:1:2::1"_s, u"2001:db8:1:2::2"_s,
                               u"2001:db8:1:2:ffff::9"_s, u"2001:db8:1:3::1"_s};
  for (const QString& address : addresses) {
    L().Service().Adopt(new test::FakePeer(address));
  }
  EXPECT_EQ(refused, QStringList{u"2001:db8:1:2:ffff::9"_s});
  EXPECT_EQ(L().Service().ConnectionsFrom(u"2001:db8:1:2::7"_s), 2);
  EXPECT_EQ(L().Service().ConnectionsFrom(u"2001:db8:1:3::1"_s), 1);
}

// A connection that has not shown itself a player by the deadline is closed: on the chat port
// one that never identified (ARCP2) or never sent a message (ARCP1), on the service port one
// that never sent anything. The players beside them stay.
TEST_F(AdmissionTest, ConnectionsThatProveNothingAreClosedAtTheDeadline) {
  for (PeerServer* server :
       {static_cast<PeerServer*>(&L().Chat()), static_cast<PeerServer*>(&L().Service())}) {
    server->SetProofDeadline(300);
  }
  auto silent = ChatPlayer(u"127.0.0.2"_s);
  ASSERT_TRUE(silent->Got("#STP1"));
  auto handshakeOnly = ChatPlayer(u"127.0.0.2"_s);
  handshakeOnly->Send("#CLNTARCP2");
  auto identified = Identified("Ann", u"127.0.0.3"_s);
  auto silentService = ServiceClient(u"127.0.0.2"_s);
  auto pinging = ServiceClient(u"127.0.0.3"_s);
  pinging->Send("#PING");
  EXPECT_TRUE(silent->WaitClosed());
  EXPECT_TRUE(handshakeOnly->WaitClosed());
  EXPECT_TRUE(silentService->WaitClosed());
  test::WaitUntil([] { return false; }, 400);
  EXPECT_EQ(identified->socket.state(), QAbstractSocket::ConnectedState);
  EXPECT_EQ(pinging->socket.state(), QAbstractSocket::ConnectedState);
  EXPECT_EQ(L().List().Nicks(), QStringList{u"Ann"_s});

  // ARCP1 has no identification: a first message is the proof, and it lasts.
  L().Options.Dialect.Set(ChatDialect::Arcp1);
  auto quiet = ChatPlayer(u"127.0.0.4"_s);
  auto chatting = ChatPlayer(u"127.0.0.5"_s);
  chatting->Send("#MBob|hi");
  EXPECT_TRUE(quiet->WaitClosed());
  test::WaitUntil([] { return false; }, 700);
  EXPECT_EQ(chatting->socket.state(), QAbstractSocket::ConnectedState);
}

// Idle connections from many hosts up to the ports' total: a newcomer pushes out the oldest of
// those that never proved themselves, so a new player is served; the players who identified
// (or pinged) stay, whatever comes.
TEST_F(AdmissionTest, IdleConnectionsAtTheTotalMakeRoomForANewPlayer) {
  constexpr int kTotal = 300;
  constexpr int kHosts = 100;
  constexpr int kPerHost = 5;
  for (PeerServer* server :
       {static_cast<PeerServer*>(&L().Chat()), static_cast<PeerServer*>(&L().Service())}) {
    server->SetLimits({station->Installation().ConnectionsPerAddress, kTotal, {}});
  }
  auto ann = Identified("Ann", u"127.0.0.3"_s);
  auto annService = ServiceClient(u"127.0.0.3"_s);
  annService->Send("#PING");
  test::Settle();

  // 127.0.1.0 .. 127.0.1.99, five each, on both ports, never a byte sent.
  std::vector<int> flood;
  for (const quint16 port : {ServicePort(), ChatPort()}) {
    for (int n = 0; n < kHosts * kPerHost; ++n) {
      const int fd = IdleConnection(port, 0x7f000100u + static_cast<quint32>(n % kHosts));
      ASSERT_GE(fd, 0);
      flood.push_back(fd);
    }
  }
  const int floodAccepted = 2 * kHosts * kPerHost;
  ASSERT_TRUE(
      test::WaitUntil([&] { return chatAccepted + serviceAccepted >= floodAccepted + 2; }, 20000));
  EXPECT_EQ(L().Chat().ConnectionCount(), kTotal);
  EXPECT_EQ(L().Service().ConnectionCount(), kTotal);

  auto bob = Identified("Bob", u"127.0.0.6"_s);
  EXPECT_TRUE(bob->Got("#00CLAnn|Bob|"));
  Player bobService(ServicePort(), u"127.0.0.6"_s);
  EXPECT_TRUE(bobService.Got("@COUNT0|"));
  // The flood keeps coming, as a flood that reopens what was closed does: every silent
  // connection older than the wave is pushed out, but not the service connection of Bob, who
  // identified on the chat port and has not pinged yet.
  const int before = serviceAccepted;
  for (int n = 0; n < kTotal; ++n) {
    const int fd = IdleConnection(ServicePort(), 0x7f000100u + static_cast<quint32>(n % kHosts));
    ASSERT_GE(fd, 0);
    flood.push_back(fd);
  }
  ASSERT_TRUE(test::WaitUntil([&] { return serviceAccepted >= before + kTotal; }, 20000));
  test::Settle();
  for (Player* p : {ann.get(), annService.get(), bob.get(), &bobService}) {
    EXPECT_EQ(p->socket.state(), QAbstractSocket::ConnectedState);
  }
  EXPECT_EQ(L().List().Nicks(), (QStringList{u"Ann"_s, u"Bob"_s}));
  for (const int fd : flood) {
    ::close(fd);
  }
}

TEST_F(AdmissionTest, ANickIsCutAtWhatAPlayerCanShow) {
  const QByteArray huge(16000, 'n');
  auto p = Identified(huge);
  ASSERT_EQ(L().List().Count(), 1);
  EXPECT_EQ(L().List().Rows()[0].Nick, QString(ChatServer::kMaxNickLength, u'n'));
  EXPECT_TRUE(p->Got("#00CL" + QByteArray(ChatServer::kMaxNickLength, 'n') + '|'));
}

// Silent service connections from many hosts, opened as fast as the kernel takes them, and
// never read: the station's walk over them must not hold up a newcomer on the chat port.
TEST_F(AdmissionTest, AServiceFloodDoesNotHoldUpAChatGreeting) {
  constexpr int kFlood = 1500;
  std::vector<int> flood;
  for (int n = 0; n < kFlood; ++n) {
    const int fd = IdleConnection(ServicePort(), 0x7f000100u + static_cast<quint32>(n / 10) + 2);
    ASSERT_GE(fd, 0);
    flood.push_back(fd);
  }
  ASSERT_TRUE(test::WaitUntil([&] { return L().Service().ConnectionCount() >= kFlood / 2; }));
  QElapsedTimer clock;
  clock.start();
  Player newcomer(ChatPort(), u"127.0.0.5"_s);
  EXPECT_TRUE(newcomer.Got("#STP1"));
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_TRUE(test::WaitUntil([&] { return L().Service().ConnectionCount() == kFlood; }));
  for (const int fd : flood) {
    ::close(fd);
  }
}

TEST(RefusalReporterTest, TheFirstRefusalAtOnceTheRestOfTheIntervalInOneLine) {
  QStringList lines;
  RefusalReporter reporter([&](const QString& line) { lines << line; }, nullptr, 200);
  reporter.Refused(u"10.0.0.1"_s, u"причина"_s);
  EXPECT_EQ(lines, QStringList{u"Соединение отклонено (10.0.0.1): причина"_s});
  for (int n = 0; n < 5; ++n) {
    reporter.Refused(u"10.0.0.2"_s, u"причина"_s);
  }
  EXPECT_EQ(lines.size(), 1);
  ASSERT_TRUE(test::WaitUntil([&] { return lines.size() == 2; }, 2000));
  EXPECT_EQ(lines[1], u"Соединение отклонено (10.0.0.2): причина (всего отклонено за минуту: 5)"_s);
  test::WaitUntil([] { return false; }, 300);
  EXPECT_EQ(lines.size(), 2);  // nothing more to say
}

}  // namespace
}  // namespace tw
