#include "platform/audio/StreamServer.h"

#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QMetaObject>
#include <cerrno>
#include <cstring>

#include "platform/audio/StreamServerWorker.h"
#include "platform/system/DescriptorLimit.h"

namespace tw {

namespace {

// The text the station shows when the radio port cannot be opened.
constexpr char kCannotCreate[] = "Cannot create file";

// Session calls in flight between the audio engine and the server thread. At 128 kbit/s the
// encoder makes 5 packets a second, so this covers minutes of a stalled server thread; at the
// highest rates still tens of seconds.
constexpr int kInboxCapacity = 1024;
// Pending connections the kernel may queue while the server thread is busy: thousands of
// players can reconnect at once after a network hiccup. The kernel caps it at somaxconn.
constexpr int kListenBacklog = 4096;
// Descriptors besides the listeners: header requests, requests being read, the process's own
// files.
constexpr int kExtraDescriptors = 2048;

// Lets the process hold as many sockets as the listener limit asks for: the soft limit goes
// to the hard limit the system grants (Debian's default soft limit of 1024 would cap the
// station far lower), as the station's start-up does too.
void RaiseOpenFileLimit(int maxClients) {
  const long soft = DescriptorLimit::RaiseToHard();
  const long wanted = long(maxClients) + long(kExtraDescriptors);
  if (maxClients < StreamServer::kMaxClients && soft < wanted) {
    qCWarning(lcStreamServer) << "open-file limit" << soft << "is below the" << wanted
                              << "descriptors the listener limit needs";
  }
}

// A listening socket on every interface: IPv6 with IPv4 mapped in where the system has IPv6,
// plain IPv4 otherwise. Returns the descriptor, or -1 with errno set.
int OpenListeningSocket(quint16 port) {
  const int one = 1;
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    const int zero = 0;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in6 addr{};
    addr.sin6_family = AF_INET6;
    addr.sin6_addr = in6addr_any;
    addr.sin6_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::listen(fd, kListenBacklog) == 0) {
      return fd;
    }
    const int error = errno;
    ::close(fd);
    if (error == EADDRINUSE || error == EACCES) {
      errno = error;
      return -1;  // the port itself is the problem, IPv4 would fail the same way
    }
  }
  fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::listen(fd, kListenBacklog) == 0) {
    return fd;
  }
  const int error = errno;
  ::close(fd);
  errno = error;
  return -1;
}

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

StreamServer::StreamServer(QObject* parent) : QObject(parent), inbox_(kInboxCapacity) {
  StreamServerWorker::Callbacks callbacks;
  callbacks.listenerConnected = [this](quint64 id, const QString& address) {
    OnListener(id, address, true);
  };
  callbacks.listenerDisconnected = [this](quint64 id, const QString& address) {
    OnListener(id, address, false);
  };
  callbacks.failed = [this](const QString& text) { OnFailed(text); };
  worker_ = std::make_unique<StreamServerWorker>(inbox_, std::move(callbacks));
}

StreamServer::~StreamServer() {
  Stop();
}

Result StreamServer::Start(quint16 port, int maxClients) {
  Stop();
  const int limit = maxClients > 0 ? std::min(maxClients, kMaxClients) : kMaxClients;
  RaiseOpenFileLimit(limit);
  listenFd_ = OpenListeningSocket(port);
  if (listenFd_ < 0) {
    qCWarning(lcStreamServer) << "cannot open port" << port << ":" << std::strerror(errno);
    return Result::Fail(QString::fromLatin1(kCannotCreate));
  }
  port_ = BoundPort(listenFd_);
  acceptingPackets_.store(true, std::memory_order_release);
  worker_->PrepareRun();
  thread_ = std::thread([this, limit] {
    ::pthread_setname_np(::pthread_self(), "tw-stream");
    worker_->Run(listenFd_, limit);
  });
  return Result::Ok();
}

void StreamServer::Stop() {
  acceptingPackets_.store(false, std::memory_order_release);
  if (thread_.joinable()) {
    worker_->RequestStop();
    thread_.join();
  }
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    listenFd_ = -1;
  }
  port_ = 0;
  const std::lock_guard lock(listenersMutex_);
  listeners_.clear();
}

int StreamServer::ClientCount() const {
  const std::lock_guard lock(listenersMutex_);
  return int(listeners_.size());
}

QStringList StreamServer::ClientAddresses() const {
  const std::lock_guard lock(listenersMutex_);
  QStringList addresses;
  addresses.reserve(qsizetype(listeners_.size()));
  for (const auto& [id, address] : listeners_) {
    addresses.append(address);
  }
  return addresses;
}

void StreamServer::StartSession(const QByteArray& header, int packetSize, int bitsPerSecond) {
  StreamServerInbox::Item item;
  item.kind = StreamServerInbox::Item::Kind::Start;
  item.bytes = header;
  item.packetSize = packetSize;
  item.bitsPerSecond = bitsPerSecond;
  inbox_.Push(std::move(item));
}

void StreamServer::Packet(const QByteArray& packet, qint64 sendTimeMs) {
  if (!acceptingPackets_.load(std::memory_order_acquire)) {
    return;  // nobody to serve; the header of the session is what a later start needs
  }
  StreamServerInbox::Item item;
  item.kind = StreamServerInbox::Item::Kind::Packet;
  item.bytes = packet;
  item.sendTimeMs = sendTimeMs;
  inbox_.Push(std::move(item));
}

void StreamServer::EndSession() {
  StreamServerInbox::Item item;
  item.kind = StreamServerInbox::Item::Kind::End;
  inbox_.Push(std::move(item));
}

void StreamServer::OnListener(quint64 id, const QString& address, bool connected) {
  {
    const std::lock_guard lock(listenersMutex_);
    if (connected) {
      listeners_.emplace(id, address);
    } else {
      listeners_.erase(id);
    }
  }
  QMetaObject::invokeMethod(
      this,
      [this, address, connected] {
        if (connected) {
          emit ListenerConnected(address);
        } else {
          emit ListenerDisconnected(address);
        }
      },
      Qt::QueuedConnection);
}

void StreamServer::OnFailed(const QString& text) {
  QMetaObject::invokeMethod(
      this, [this, text] { emit Failed(text); }, Qt::QueuedConnection);
}

}  // namespace tw
