#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>

#include "chat/RefusalReporter.h"
#include "listeners/ListenerFixture.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;
using test::ListenerFixture;
using test::Player;

class AdmissionTest : public ListenerFixture {};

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

TEST_F(AdmissionTest, APlayerThatNeverIdentifiesIsClosedAtTheDeadline) {
  L().Chat().SetIdentifyDeadline(300);
  auto silent = ChatPlayer(u"127.0.0.2"_s);
  ASSERT_TRUE(silent->Got("#STP1"));
  auto identified = Identified("Ann", u"127.0.0.3"_s);
  EXPECT_TRUE(silent->WaitClosed());
  test::WaitUntil([] { return false; }, 400);
  EXPECT_EQ(identified->socket.state(), QAbstractSocket::ConnectedState);
  EXPECT_EQ(L().List().Nicks(), QStringList{u"Ann"_s});

  // ARCP1 has no identification: nobody is held to a deadline.
  L().Options.Dialect.Set(ChatDialect::Arcp1);
  auto older = ChatPlayer(u"127.0.0.4"_s);
  test::WaitUntil([] { return false; }, 700);
  EXPECT_EQ(older->socket.state(), QAbstractSocket::ConnectedState);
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
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7f000100u + static_cast<quint32>(n / 10) + 2);  // 127.0.1.x
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(ServicePort());
    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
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
