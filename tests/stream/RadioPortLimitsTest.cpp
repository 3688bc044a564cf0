#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <vector>

#include "stream/BarePlayer.h"
#include "stream/StreamServer.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using test::BareEncoder;
using test::BarePlayer;
using test::WaitUntil;

constexpr int kPerAddress = 16;
constexpr int kPacketBytes = 1600;

// The process's soft open-file limit for the test's length.
class SoftFileLimit {
 public:
  explicit SoftFileLimit(rlim_t soft) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit set = saved_;
    set.rlim_cur = std::min(soft, saved_.rlim_max);
    ok_ = ::setrlimit(RLIMIT_NOFILE, &set) == 0 && set.rlim_cur == soft;
  }
  ~SoftFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  bool ok() const { return ok_; }
  static rlim_t Hard() {
    rlimit now{};
    ::getrlimit(RLIMIT_NOFILE, &now);
    return now.rlim_max;
  }

 private:
  rlimit saved_{};
  bool ok_ = false;
};

long OpenDescriptors() {
  long n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++n;
  }
  return n;
}

sockaddr_in Loopback(const char* address, quint16 port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, address, &a.sin_addr);
  return a;
}

// A connection that sends nothing, from source; -1 when the system gave no socket.
int IdleConnection(const sockaddr_in& source, const sockaddr_in& server) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    return -1;
  }
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0) {
    ::close(fd);
    return -1;
  }
  ::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server);  // in progress
  return fd;
}

// Closed or reset by the server (nothing was ever sent on it).
bool ClosedByServer(int fd) {
  char byte;
  const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
  return n == 0 || (n < 0 && (errno == ECONNRESET || errno == EPIPE || errno == ECONNREFUSED));
}

class RadioPortLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QObject::connect(&server_, &StreamServer::Refused,
                     [this](const QString& line) { refused_.append(line); });
  }
  void TearDown() override {
    encoder_.reset();
    server_.Stop();
  }
  void StartServing() {
    server_.SetConnectionsPerAddress(kPerAddress, {});
    ASSERT_TRUE(server_.Start(0, 0).ok());
    // 1,600 bytes every 20 ms: 80 KB/s, as the session tells.
    server_.StartSession(QByteArray(64, 'h'), kPacketBytes, kPacketBytes * 8 * 50);
    encoder_ = std::make_unique<BareEncoder>(server_, kPacketBytes, std::chrono::milliseconds(20));
  }
  // True when the player is still being served: more bytes arrive within a second.
  static bool StillHeard(BarePlayer& player) {
    const qint64 before = player.Read();
    return WaitUntil([&] { return player.Read() > before + 16 * 1024; }, 3000);
  }

  StreamServer server_;
  std::unique_ptr<BareEncoder> encoder_;
  QStringList refused_;
};

// One host opening 2,000 connections and sending nothing: it keeps its 16, the others are
// closed at once and told in one report line; another host is served meanwhile; the silent
// 16 are closed at their deadline, and a request that was begun but never finished at its own.
TEST_F(RadioPortLimitsTest, IdleConnectionsFromOneHostAreHeldToItsLimitAndTimedOut) {
  constexpr int kFlood = 2000;
  SoftFileLimit limit(SoftFileLimit::Hard());
  if (!limit.ok() || SoftFileLimit::Hard() < rlim_t(kFlood + 512)) {
    GTEST_SKIP() << "the open-file limit cannot hold " << kFlood << " connections";
  }
  StartServing();
  const sockaddr_in server = Loopback("127.0.0.1", server_.Port());
  const sockaddr_in flooder = Loopback("127.0.0.7", 0);
  std::vector<int> flood;
  for (int i = 0; i < kFlood; ++i) {
    const int fd = IdleConnection(flooder, server);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    flood.push_back(fd);
  }
  BarePlayer partial(server_.Port(), true, "127.0.0.8", "GET / HTTP/1.1\r\nHost: a\r\n");
  BarePlayer player(server_.Port(), true, "127.0.0.9");
  ASSERT_TRUE(partial.connected() && player.connected());
  const auto open = [&] {
    int n = 0;
    for (const int fd : flood) {
      n += ClosedByServer(fd) ? 0 : 1;
    }
    return n;
  };
  EXPECT_TRUE(WaitUntil([&] { return open() == kPerAddress; }, 4000)) << open();
  EXPECT_TRUE(StillHeard(player));
  ASSERT_TRUE(WaitUntil([&] { return !refused_.isEmpty(); }));
  EXPECT_EQ(refused_, QStringList{u"Соединение отклонено (127.0.0.7): превышено число соединений "
                                  u"с одного адреса"_s});

  EXPECT_TRUE(WaitUntil([&] { return open() == 0; }, 8000)) << "silent ones go at 5 s";
  EXPECT_FALSE(partial.ClosedByServer()) << "a request under way has 10 s";
  EXPECT_TRUE(WaitUntil([&] { return partial.ClosedByServer(); }, 8000));
  EXPECT_FALSE(player.ClosedByServer());
  for (const int fd : flood) {
    ::close(fd);
  }
}

// Twenty hosts keep reopening 100 idle connections each, far more than the descriptors the
// process may hold allow: the listener already playing is heard throughout, the station can
// still open the next track's files and its own sockets, and the shortage is told once.
TEST_F(RadioPortLimitsTest, AFloodFromManyHostsLeavesTheStreamHeardAndDescriptorsSpare) {
  constexpr int kHosts = 20;
  constexpr int kEach = 100;
  if (SoftFileLimit::Hard() < rlim_t(kHosts * kEach + 64)) {
    GTEST_SKIP() << "the flood's own process cannot hold its connections";
  }
  // About 120 descriptors for the listeners, against the flood's 320 (16 a host).
  SoftFileLimit limit(rlim_t(OpenDescriptors() + 160));
  ASSERT_TRUE(limit.ok());
  StartServing();
  BarePlayer early(server_.Port(), true, "127.0.0.1");
  ASSERT_TRUE(WaitUntil([&] { return early.Read() > 0; }));

  // The flood runs in a process of its own, which gets descriptors enough; only system calls
  // after the fork.
  const sockaddr_in server = Loopback("127.0.0.1", server_.Port());
  std::vector<sockaddr_in> sources;
  for (int h = 0; h < kHosts; ++h) {
    sources.push_back(Loopback(QByteArray("127.0.0." + QByteArray::number(10 + h)).constData(), 0));
  }
  std::vector<int> held(std::size_t(kHosts * kEach), -1);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit raised{};
    ::getrlimit(RLIMIT_NOFILE, &raised);
    raised.rlim_cur = raised.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &raised);
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (timespec now = start; now.tv_sec - start.tv_sec < 10;
         ::clock_gettime(CLOCK_MONOTONIC, &now)) {
      for (std::size_t i = 0; i < held.size(); ++i) {
        if (held[i] >= 0 && ClosedByServer(held[i])) {
          ::close(held[i]);
          held[i] = -1;
        }
        if (held[i] < 0) {
          held[i] = IdleConnection(sources[i % kHosts], server);
        }
      }
      const timespec pause{0, 20 * 1000 * 1000};
      ::nanosleep(&pause, nullptr);
    }
    ::_exit(0);
  }
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{child};

  WaitUntil([] { return false; }, 1500);  // the flood at its height
  EXPECT_TRUE(StillHeard(early));
  std::vector<int> files;
  for (int i = 0; i < 12; ++i) {
    files.push_back(::open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
    files.push_back(::socket(AF_INET, SOCK_STREAM, 0));
  }
  for (const int fd : files) {
    EXPECT_GE(fd, 0) << "the track's files and the station's sockets are kept a reserve";
    ::close(fd);
  }
  EXPECT_TRUE(StillHeard(early));

  int shortage = 0;
  for (const QString& line : refused_) {
    shortage += line.contains(u"не хватает дескрипторов"_s) ? 1 : 0;
  }
  EXPECT_EQ(shortage, 1) << refused_.join(u'\n').toStdString();
  EXPECT_LE(refused_.size(), 2) << "one line of each kind a minute";
}

}  // namespace
}  // namespace tw
