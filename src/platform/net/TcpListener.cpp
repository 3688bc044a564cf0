#include "platform/net/TcpListener.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/net/SocketIo.h"

namespace tw {
namespace {

// Binds fd to the address and listens; on failure closes fd, keeps errno and returns -1.
int BindAndListen(int fd, const void* address, socklen_t length) {
  // Must be set before bind: it lets a restarted process take the port while connections of the
  // previous run are still in TIME_WAIT.
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, static_cast<const sockaddr*>(address), length) == 0 &&
      ::listen(fd, TcpListener::kBacklog) == 0) {
    return fd;
  }
  // close may overwrite errno, and OpenListeningSocket decides by it whether IPv4 is worth a try.
  const int error = errno;
  ::close(fd);
  errno = error;
  return -1;
}

// Returns the descriptor, or -1 with errno set.
int OpenListeningSocket(quint16 port) {
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    // The system's default may be IPv6 only, so the option is cleared explicitly, and before bind,
    // after which it can no longer change.
    const int zero = 0;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    sockaddr_in6 addr{};
    addr.sin6_family = AF_INET6;
    addr.sin6_addr = in6addr_any;
    addr.sin6_port = htons(port);
    if (BindAndListen(fd, &addr, sizeof addr) >= 0) {
      return fd;
    }
    if (errno == EADDRINUSE || errno == EACCES) {
      return -1;  // the port itself is the problem, IPv4 would fail the same way
    }
  }
  // Reached when no IPv6 socket could be made, or when binding or listening failed for a reason
  // other than the port.
  fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = htons(port);
  return BindAndListen(fd, &addr, sizeof addr);
}

// Asks the kernel instead of repeating the requested port, because a request for port 0 leaves the
// choice to the system.
quint16 BoundPort(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return 0;
  }
  if (addr.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
  }
  return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
}

}  // namespace

TcpListener::~TcpListener() {
  Close();
}

bool TcpListener::Open(quint16 port) {
  Close();
  fd_ = OpenListeningSocket(port);
  if (fd_ < 0) {
    return false;
  }
  port_ = BoundPort(fd_);
  // Kept open so that when descriptors run out a pending connection can still be accepted
  // and closed.
  spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  return true;
}

void TcpListener::Close() {
  SocketIo::Close(fd_);
  SocketIo::Close(spare_);
  fd_ = -1;
  spare_ = -1;
  port_ = 0;
}

TcpListener::Accepted TcpListener::Accept() {
  using Status = Accepted::Status;
  Accepted result;
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  const int fd =
      ::accept4(fd_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd >= 0) {
    result.status = Status::Connection;
    result.fd = fd;
    result.address = SocketIo::AddressText(&addr);
    return result;
  }
  switch (errno) {
    case EAGAIN:
#if EAGAIN != EWOULDBLOCK
    case EWOULDBLOCK:
#endif
      result.status = Status::None;
      break;
    // Linux also reports network errors already pending on the new connection through accept, so
    // these codes say nothing about the listening socket.
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
    case EPERM:
      result.status = Status::Lost;  // this one connection failed; the socket is fine
      break;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
      result.status = Status::Shed;
      // The order matters: closing the spare frees the one slot that accept4 needs, and the
      // accepted connection is closed before the spare is reopened, so that the slot is free
      // again.
      if (spare_ >= 0) {
        ::close(spare_);
        const int shed = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (shed >= 0) {
          ::close(shed);
        }
        spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      }
      break;
    default:
      result.status = Status::Failed;
      break;
  }
  return result;
}

int TcpListener::Renumber(int fd, int slot) {
  // dup3 closes slot and takes its number in one step: no other thread's open can take the
  // number in between.
  const int moved = ::dup3(fd, slot, O_CLOEXEC);
  if (moved >= 0) {
    ::close(fd);
  }
  return moved;
}

}  // namespace tw
