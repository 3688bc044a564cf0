/*
 * Checks SocketIo against real kernel sockets: how an address is turned into text, and how the
 * result of a read or send is sorted into done, would block, peer closed or error. A local socket
 * pair serves for the orderly cases, while the reset needs a TCP connection over loopback.
 * Everything runs on one thread, so each step must complete without a partner acting at the same
 * time.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

#include "platform/net/SocketIo.h"
#include "support/QtPrinters.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

TEST(SocketIoTest, AddressTextIsDottedAlsoWhenMappedIntoIpv6) {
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
    // The address sits at a different offset in each structure, and inet_pton writes 4 bytes for
    // IPv4 but 16 for IPv6.
    void* where = c.family == AF_INET
                      ? static_cast<void*>(&reinterpret_cast<sockaddr_in*>(&storage)->sin_addr)
                      : static_cast<void*>(&reinterpret_cast<sockaddr_in6*>(&storage)->sin6_addr);
    ASSERT_EQ(::inet_pton(c.family, c.address, where), 1) << c.address;
    EXPECT_EQ(SocketIo::AddressText(&storage), c.shown) << c.address;
  }
  // A Unix socket has no IP address, so the text is empty.
  sockaddr_storage unix{};
  unix.ss_family = AF_UNIX;
  EXPECT_EQ(SocketIo::AddressText(&unix), QString());
}

// What a read and a send report: the kernel full or empty, the peer's close, and bytes moved.
TEST(SocketIoTest, OutcomesTellWouldBlockFromThePeersClose) {
  int pair[2];
  // Non-blocking ends let the first read, with nothing waiting, return at once.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
  using Status = SocketIo::Outcome::Status;
  char buffer[16];
  EXPECT_EQ(SocketIo::Receive(pair[0], buffer, sizeof buffer).status, Status::WouldBlock);
  // The empty piece in the middle must neither stop the send nor count: 2 + 0 + 3 gives 5.
  const QByteArrayView pieces[] = {"ab", "", "cde"};
  const SocketIo::Outcome sent = SocketIo::SendGathered(pair[1], pieces);
  EXPECT_EQ(sent.status, Status::Done);
  EXPECT_EQ(sent.bytes, 5);
  const SocketIo::Outcome got = SocketIo::Receive(pair[0], buffer, sizeof buffer);
  ASSERT_EQ(got.status, Status::Done);
  EXPECT_EQ(QByteArray(buffer, got.bytes), "abcde");
  ::close(pair[1]);
  // The five bytes were already read, so the close is all that is left to see.
  EXPECT_EQ(SocketIo::Receive(pair[0], buffer, sizeof buffer).status, Status::PeerClosed);
  EXPECT_EQ(SocketIo::Send(pair[0], "x").status, Status::PeerClosed) << "no SIGPIPE either";
  ::close(pair[0]);
}

// A peer that resets (SO_LINGER 0, then close) is a failure with its code, not an orderly
// close: the station reports it. A send into the reset connection still only closes.
TEST(SocketIoTest, AResetSeenByAReadIsAnError) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  // The bind used port 0; this fetches the port the kernel chose, which connect needs.
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const int accepted = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(accepted, 0);
  // Lingering switched on with zero seconds makes close send a reset instead of the normal end of
  // stream, so it must be set before the close.
  const linger hard{1, 0};
  ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::close(client);

  using Status = SocketIo::Outcome::Status;
  char buffer[16];
  const SocketIo::Outcome got = SocketIo::Receive(accepted, buffer, sizeof buffer);
  EXPECT_EQ(got.status, Status::Error);
  EXPECT_EQ(got.code, ECONNRESET);
  // The read has already consumed the pending reset error, so the order of these two calls
  // matters.
  EXPECT_EQ(SocketIo::Send(accepted, "x").status, Status::PeerClosed);
  ::close(accepted);
  ::close(listener);
}

}  // namespace
}  // namespace tw
