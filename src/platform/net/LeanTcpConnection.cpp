#include "platform/net/LeanTcpConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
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
  // Handed to the kernel when the socket is next writable, so the several writes of one
  // handler leave in one send (as a buffered socket's would): far fewer sends than texts,
  // and no small segment waiting on the acknowledgement of the one before.
  if (pending_.isEmpty()) {
    pending_ = bytes;  // shared, not copied, while it is the only one
  } else {
    pending_.append(bytes);
  }
  if (pending_.size() - headOffset_ > sendBacklogLimit_) {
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

bool LeanTcpConnection::Flush() {
  while (headOffset_ < pending_.size()) {
    ssize_t n;
    do {
      n = ::send(fd_, pending_.constData() + headOffset_,
                 static_cast<size_t>(pending_.size() - headOffset_), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      if (!IsWouldBlock(errno)) {
        return false;
      }
      // Full for now. A peer that keeps reading slowly never empties the queue, so the sent
      // front is dropped once it is the larger part.
      if (headOffset_ >= pending_.size() - headOffset_) {
        pending_.remove(0, headOffset_);
        headOffset_ = 0;
      }
      return true;
    }
    headOffset_ += n;
  }
  pending_ = QByteArray();  // gives the memory back
  headOffset_ = 0;
  writeNotifier_->setEnabled(false);
  return true;
}

void LeanTcpConnection::End(Ending why, int code) {
  ending_ = why;
  state_ = State::Ending;
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  ::close(fd_);
  fd_ = -1;
  pending_ = QByteArray();
  headOffset_ = 0;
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
  if (pending_.isEmpty()) {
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
  pending_ = QByteArray();
  headOffset_ = 0;
  state_ = State::Closed;
  if (deleteWhenDone_) {
    deleteLater();
  }
}

}  // namespace tw
