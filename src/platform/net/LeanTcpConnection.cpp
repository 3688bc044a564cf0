#include "platform/net/LeanTcpConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>

namespace tw {
namespace {

Q_LOGGING_CATEGORY(lcLeanTcp, "tw.net.tcp")

// The peer's ordinary end: a reset or a broken pipe is its close, not an error to report.
bool IsPeerClose(int error) {
  return error == ECONNRESET || error == EPIPE || error == ECONNABORTED;
}

bool IsWouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

LeanTcpConnection* LeanTcpConnection::Adopt(qintptr descriptor, QObject* parent,
                                            qint64 sendBacklogLimit) {
  const int fd = static_cast<int>(descriptor);
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0 ||
      ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) < 0) {
    qCDebug(lcLeanTcp) << "accepted connection not taken:" << std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  // Every message leaves in a segment of its own rather than waiting for the acknowledgement
  // of the one before. Not a stream socket of TCP (a test's local socket): nothing to set.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return new LeanTcpConnection(fd, AddressText(&peer), sendBacklogLimit, parent);
}

LeanTcpConnection::LeanTcpConnection(int fd, QString peerAddress, qint64 sendBacklogLimit,
                                     QObject* parent)
    : QObject(parent),
      fd_(fd),
      peerAddress_(std::move(peerAddress)),
      sendBacklogLimit_(sendBacklogLimit),
      readNotifier_(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
      writeNotifier_(new QSocketNotifier(fd, QSocketNotifier::Write, this)) {
  writeNotifier_->setEnabled(false);
  connect(readNotifier_, &QSocketNotifier::activated, this, &LeanTcpConnection::OnReadable);
  connect(writeNotifier_, &QSocketNotifier::activated, this, &LeanTcpConnection::OnWritable);
}

LeanTcpConnection::~LeanTcpConnection() {
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

QString LeanTcpConnection::AddressText(const void* sockaddr) {
  char text[INET6_ADDRSTRLEN] = {};
  const auto* any = static_cast<const struct sockaddr*>(sockaddr);
  if (any->sa_family == AF_INET) {
    const auto* v4 = static_cast<const sockaddr_in*>(sockaddr);
    ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
  } else if (any->sa_family == AF_INET6) {
    const auto* v6 = static_cast<const sockaddr_in6*>(sockaddr);
    if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
      ::inet_ntop(AF_INET, &v6->sin6_addr.s6_addr[12], text, sizeof text);
    } else {
      ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    }
  }
  return QString::fromLatin1(text);
}

bool LeanTcpConnection::Write(const QByteArray& bytes) {
  if (state_ == State::Ending) {
    return ending_ != Ending::Error;
  }
  if (state_ != State::Open || bytes.isEmpty()) {
    return true;
  }
  qsizetype sent = 0;
  if (queue_.isEmpty()) {
    sent = SendSome(bytes, 0);
    if (sent < 0) {
      const int error = errno;
      End(IsPeerClose(error) ? Ending::PeerClosed : Ending::Error, IsPeerClose(error) ? 0 : error);
      return ending_ != Ending::Error;
    }
    if (sent == bytes.size()) {
      return true;
    }
  }
  // The kernel holds enough for now: the message waits whole (or its rest does) for the
  // socket to be writable, behind those before it.
  queue_.append(bytes);  // shared with the caller, not copied
  queuedBytes_ += bytes.size();
  if (queue_.size() == 1) {
    headOffset_ = sent;
  }
  // A peer is too slow when what waited before this message passes the bound; one message
  // of its own (the contact list of many listeners) is always taken.
  if (BytesQueued() - bytes.size() + sent > sendBacklogLimit_) {
    End(Ending::SlowReader, 0);
    return true;
  }
  writeNotifier_->setEnabled(true);
  return true;
}

void LeanTcpConnection::Close(int graceMs, bool deleteWhenDone) {
  deleteWhenDone_ = deleteWhenDone;
  if (state_ == State::Ending || state_ == State::Closed) {
    // The descriptor is closed already; the ending goes unreported.
    state_ = State::Closed;
    if (deleteWhenDone_) {
      deleteLater();
    }
    return;
  }
  if (state_ != State::Open) {
    return;
  }
  state_ = State::Closing;
  // A peer that never reads what is left, or never closes its side, is cut off.
  QTimer::singleShot(graceMs, this, [this] {
    if (state_ == State::Closing) {
      CloseDescriptor();
    }
  });
  ShutDownWhenFlushed();
}

void LeanTcpConnection::Abort() {
  if (state_ == State::Closed) {
    return;
  }
  deleteWhenDone_ = false;
  CloseDescriptor();
}

void LeanTcpConnection::OnReadable() {
  // One buffer for every connection of the thread: a read is copied out at its own size.
  thread_local char buffer[kReceiveLimit];
  ssize_t n;
  do {
    n = ::recv(fd_, buffer, sizeof buffer, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && IsWouldBlock(errno)) {
    return;
  }
  const int error = n < 0 ? errno : 0;
  if (state_ == State::Closing) {
    // What the peer still sends is read and dropped; its close ends ours.
    if (n <= 0) {
      CloseDescriptor();
    }
    return;
  }
  if (state_ != State::Open) {
    return;
  }
  if (n > 0) {
    emit Received(QByteArray(buffer, n));
  } else if (n == 0 || IsPeerClose(error)) {
    End(Ending::PeerClosed, 0);
  } else {
    End(Ending::Error, error);
  }
}

void LeanTcpConnection::OnWritable() {
  const bool ok = Flush();
  const int error = ok ? 0 : errno;
  if (state_ == State::Closing) {
    if (!ok) {
      CloseDescriptor();
    } else {
      ShutDownWhenFlushed();
    }
    return;
  }
  if (!ok && state_ == State::Open) {
    End(IsPeerClose(error) ? Ending::PeerClosed : Ending::Error, IsPeerClose(error) ? 0 : error);
  }
}

qsizetype LeanTcpConnection::SendSome(const QByteArray& bytes, qsizetype offset) {
  ssize_t n;
  do {
    n = ::send(fd_, bytes.constData() + offset, static_cast<size_t>(bytes.size() - offset),
               MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    return IsWouldBlock(errno) ? 0 : -1;
  }
  return n;
}

bool LeanTcpConnection::Flush() {
  while (!queue_.isEmpty()) {
    const QByteArray& front = queue_.front();
    const qsizetype n = SendSome(front, headOffset_);
    if (n < 0) {
      return false;
    }
    if (n == 0) {
      return true;  // full for now
    }
    headOffset_ += n;
    if (headOffset_ < front.size()) {
      continue;  // the kernel took part of it; the rest goes in the next send
    }
    queuedBytes_ -= front.size();
    headOffset_ = 0;
    queue_.removeFirst();
  }
  DropQueue();  // gives the memory back
  writeNotifier_->setEnabled(false);
  return true;
}

void LeanTcpConnection::DropQueue() {
  queue_ = QList<QByteArray>();
  queuedBytes_ = 0;
  headOffset_ = 0;
}

void LeanTcpConnection::End(Ending why, int code) {
  ending_ = why;
  state_ = State::Ending;
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  ::close(fd_);
  fd_ = -1;
  DropQueue();
  QMetaObject::invokeMethod(
      this,
      [this, why, code] {
        if (state_ != State::Ending) {
          return;  // closed from this side meanwhile
        }
        state_ = State::Closed;
        if (why == Ending::Error) {
          emit Failed(code);
        }
        emit Ended(why);
      },
      Qt::QueuedConnection);
}

void LeanTcpConnection::ShutDownWhenFlushed() {
  if (queue_.isEmpty()) {
    writeNotifier_->setEnabled(false);
    // The peer sees the end of our data and closes its side; its close ends ours.
    if (::shutdown(fd_, SHUT_WR) < 0) {
      CloseDescriptor();
    }
  } else {
    writeNotifier_->setEnabled(true);
  }
}

void LeanTcpConnection::CloseDescriptor() {
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  DropQueue();
  state_ = State::Closed;
  if (deleteWhenDone_) {
    deleteLater();
  }
}

}  // namespace tw
