/*
 * Wraps the socket system calls that non-blocking connections need, keeping no state of its own:
 * the caller owns the descriptor and passes it to each call. Receive, Send and SendGathered repeat
 * a call that a signal interrupted, then hand the count and errno to FromResult, which turns them
 * into one Outcome. The remaining functions set options, query the kernel or render addresses,
 * with PeerAddress and LocalAuthority both formatting through AddressText.
 */
#include "platform/net/SocketIo.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tw {
namespace {

// A send into a connection the peer has left, whether it closed or reset it: the read side
// tells the reset apart.
bool IsPeerClose(int error) {
  return error == ECONNRESET || error == EPIPE || error == ECONNABORTED;
}

// resetIsError: a read, where a reset is the peer's failure, not its orderly close.
SocketIo::Outcome FromResult(ssize_t n, int error, bool resetIsError = false) {
  using Status = SocketIo::Outcome::Status;
  SocketIo::Outcome o;
  // Zero counts as Done too, so a send of an empty view reports 0 bytes moved rather than a close.
  if (n >= 0) {
    o.bytes = n;
    return o;
  }
  if (error == EAGAIN || error == EWOULDBLOCK) {
    o.status = Status::WouldBlock;
  } else if (IsPeerClose(error) && !(resetIsError && error == ECONNRESET)) {
    o.status = Status::PeerClosed;
  } else {
    o.status = Status::Error;
    o.code = error;
  }
  return o;
}

}  // namespace

SocketIo::Outcome SocketIo::Receive(int fd, char* into, qint64 room) {
  ssize_t n;
  do {
    // A negative room is raised to 0 first, since the cast to size_t would turn it into a huge
    // length. With no flags given, whether this waits depends on the descriptor's own O_NONBLOCK,
    // unlike the sends, which pass MSG_DONTWAIT.
    n = ::recv(fd, into, static_cast<size_t>(std::max<qint64>(room, 0)), 0);
  } while (n < 0 && errno == EINTR);
  // recv returns 0 both at the end of the peer's data and when asked for 0 bytes; only a request
  // with room can mean a close.
  if (n == 0 && room > 0) {
    Outcome closed;
    closed.status = Outcome::Status::PeerClosed;
    return closed;
  }
  return FromResult(n, errno, true);
}

SocketIo::Outcome SocketIo::Send(int fd, QByteArrayView bytes) {
  ssize_t n;
  do {
    n = ::send(fd, bytes.data(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  return FromResult(n, errno);
}

SocketIo::Outcome SocketIo::SendGathered(int fd, std::span<const QByteArrayView> pieces) {
  iovec iov[kMaxPieces];
  // Pieces past the limit are left out without an error: of 40 offered, the first 32 go to the
  // kernel. The caller must continue from the bytes count, which may also end inside a piece.
  const std::size_t count = std::min<std::size_t>(pieces.size(), kMaxPieces);
  for (std::size_t i = 0; i < count; ++i) {
    iov[i].iov_base = const_cast<char*>(pieces[i].data());
    iov[i].iov_len = static_cast<std::size_t>(pieces[i].size());
  }
  msghdr msg{};
  msg.msg_iov = iov;
  msg.msg_iovlen = count;
  ssize_t n;
  do {
    n = ::sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  return FromResult(n, errno);
}

bool SocketIo::ShutDownSending(int fd) {
  return ::shutdown(fd, SHUT_WR) == 0;
}

void SocketIo::Close(int fd) {
  // A negative descriptor stands for none, so TcpListener::Close can pass its -1 members here.
  if (fd >= 0) {
    ::close(fd);
  }
}

qint64 SocketIo::KernelUnsent(int fd) {
  int pending = 0;
  // A failed query gives 0, which a caller cannot tell from an empty queue.
  return ::ioctl(fd, SIOCOUTQ, &pending) < 0 ? 0 : pending;
}

void SocketIo::SetNoDelay(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void SocketIo::SetSendBuffer(int fd, int bytes) {
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

bool SocketIo::MakeNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  // O_NONBLOCK is added to the flags just read, because F_SETFL replaces the whole set.
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

QString SocketIo::AddressText(const void* sockaddr) {
  char text[INET6_ADDRSTRLEN] = {};
  const auto* any = static_cast<const struct sockaddr*>(sockaddr);
  if (any->sa_family == AF_INET) {
    const auto* v4 = static_cast<const sockaddr_in*>(sockaddr);
    ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
  } else if (any->sa_family == AF_INET6) {
    const auto* v6 = static_cast<const sockaddr_in6*>(sockaddr);
    if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
      // An IPv4 peer on a dual-stack socket: shown as the dotted address it is.
      ::inet_ntop(AF_INET, &v6->sin6_addr.s6_addr[12], text, sizeof text);
    } else {
      ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    }
  }
  return QString::fromLatin1(text);
}

std::optional<QString> SocketIo::PeerAddress(int fd) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) < 0) {
    return std::nullopt;
  }
  return AddressText(&peer);
}

std::optional<QString> SocketIo::LocalAuthority(int fd) {
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) < 0) {
    return std::nullopt;
  }
  const QString address = AddressText(&local);
  quint16 port = 0;
  if (local.ss_family == AF_INET) {
    port = ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
  } else if (local.ss_family == AF_INET6) {
    port = ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port);
  }
  const bool bracketed = address.contains(u':');
  return (bracketed ? u'[' + address + u']' : address) + u':' + QString::number(port);
}

}  // namespace tw
