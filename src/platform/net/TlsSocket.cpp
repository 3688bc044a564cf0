#include "platform/net/TlsSocket.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/net/TlsContext.h"

namespace tw {
namespace {

using Status = SocketIo::Outcome::Status;

// The largest record TLS carries: a send fills one at a time from the pieces it is given.
constexpr std::size_t kRecordBytes = 16 * 1024;

// The descriptor a socket BIO of ours moves bytes on.
int FdOf(BIO* bio) {
  return int(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
}

// OpenSSL's own socket BIO sends with write(), which raises SIGPIPE when the peer has gone;
// ours goes through SocketIo, whose sends never do and whose reads retry an interruption.
int BioWrite(BIO* bio, const char* data, int size) {
  BIO_clear_retry_flags(bio);
  const SocketIo::Outcome out = SocketIo::Send(FdOf(bio), QByteArrayView(data, size));
  switch (out.status) {
    case Status::Done:
      return int(out.bytes);
    case Status::WouldBlock:
      BIO_set_retry_write(bio);
      errno = EAGAIN;
      return -1;
    case Status::PeerClosed:
      errno = EPIPE;
      return -1;
    case Status::Error:
      errno = out.code;
      return -1;
  }
  return -1;
}

int BioRead(BIO* bio, char* into, int room) {
  BIO_clear_retry_flags(bio);
  const SocketIo::Outcome got = SocketIo::Receive(FdOf(bio), into, room);
  switch (got.status) {
    case Status::Done:
      return int(got.bytes);
    case Status::WouldBlock:
      BIO_set_retry_read(bio);
      errno = EAGAIN;
      return -1;
    case Status::PeerClosed:
      return 0;
    case Status::Error:
      errno = got.code;
      return -1;
  }
  return -1;
}

long BioControl(BIO*, int command, long, void*) {
  return command == BIO_CTRL_FLUSH ? 1 : 0;
}

// Made once, on first use, and kept for the process (the library keeps methods so).
BIO_METHOD* SocketMethod() {
  static BIO_METHOD* const method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "tw-socket");
    if (m != nullptr) {
      BIO_meth_set_write(m, BioWrite);
      BIO_meth_set_read(m, BioRead);
      BIO_meth_set_ctrl(m, BioControl);
    }
    return m;
  }();
  return method;
}

SocketIo::Outcome Outcome(Status status, qint64 bytes = 0, int code = 0) {
  SocketIo::Outcome o;
  o.status = status;
  o.bytes = bytes;
  o.code = code;
  return o;
}

}  // namespace

void TlsSocket::Free::operator()(ssl_st* ssl) const {
  SSL_free(ssl);
}

TlsSocket::TlsSocket(std::unique_ptr<ssl_st, Free> ssl, int fd) : ssl_(std::move(ssl)), fd_(fd) {}

TlsSocket::~TlsSocket() = default;

std::unique_ptr<TlsSocket> TlsSocket::Accept(const TlsContext& context, int fd) {
  BIO_METHOD* method = SocketMethod();
  if (method == nullptr) {
    return nullptr;
  }
  std::unique_ptr<ssl_st, Free> ssl(SSL_new(context.context_.get()));
  BIO* bio = ssl ? BIO_new(method) : nullptr;
  if (bio == nullptr) {
    ERR_clear_error();
    return nullptr;
  }
  BIO_set_data(bio, reinterpret_cast<void*>(intptr_t(fd)));
  BIO_set_init(bio, 1);
  SSL_set_bio(ssl.get(), bio, bio);  // one reference, owned by the session from here
  SSL_set_accept_state(ssl.get());
  return std::unique_ptr<TlsSocket>(new TlsSocket(std::move(ssl), fd));
}

SocketIo::Outcome TlsSocket::Failure(int result) {
  const int error = SSL_get_error(ssl_.get(), result);
  const int code = errno;
  ERR_clear_error();
  switch (error) {
    case SSL_ERROR_WANT_READ:
      return Outcome(Status::WouldBlock);
    case SSL_ERROR_WANT_WRITE:
      wantsWrite_ = true;
      return Outcome(Status::WouldBlock);
    case SSL_ERROR_ZERO_RETURN:
      return Outcome(Status::PeerClosed);
    case SSL_ERROR_SYSCALL:
      // The peer left without a close_notify (browsers do) or the socket failed under us.
      if (code == 0 || code == EPIPE || code == ECONNRESET) {
        return Outcome(Status::PeerClosed);
      }
      return Outcome(Status::Error, 0, code);
    default:
      // A handshake or record the protocol refuses: the connection cannot go on.
      return Outcome(Status::Error, 0, EPROTO);
  }
}

SocketIo::Outcome TlsSocket::Receive(char* into, qint64 room) {
  wantsWrite_ = false;
  ERR_clear_error();
  errno = 0;
  if (!established_) {
    const int done = SSL_do_handshake(ssl_.get());
    if (done != 1) {
      return Failure(done);
    }
    established_ = true;
  }
  if (room <= 0) {
    return Outcome(Status::Done);
  }
  std::size_t read = 0;
  const int ok = SSL_read_ex(ssl_.get(), into, std::size_t(room), &read);
  if (ok != 1) {
    return Failure(ok);
  }
  return Outcome(Status::Done, qint64(read));
}

SocketIo::Outcome TlsSocket::SendGathered(std::span<const QByteArrayView> pieces) {
  // The stream thread's own buffer: a record is filled from the pieces, encrypted and sent
  // before the next is filled, so one buffer serves every connection of the thread.
  thread_local char record[kRecordBytes];
  const std::size_t count = std::min<std::size_t>(pieces.size(), SocketIo::kMaxPieces);
  std::size_t piece = 0;
  qsizetype offset = 0;
  qint64 moved = 0;
  for (;;) {
    std::size_t filled = 0;
    std::size_t p = piece;
    qsizetype o = offset;
    while (p < count && filled < kRecordBytes) {
      const qsizetype take =
          std::min<qsizetype>(pieces[p].size() - o, qsizetype(kRecordBytes - filled));
      std::memcpy(record + filled, pieces[p].data() + o, std::size_t(take));
      filled += std::size_t(take);
      o += take;
      if (o >= pieces[p].size()) {
        ++p;
        o = 0;
      }
    }
    if (filled == 0) {
      return Outcome(Status::Done, moved);
    }
    wantsWrite_ = false;
    ERR_clear_error();
    errno = 0;
    std::size_t written = 0;
    const int ok = SSL_write_ex(ssl_.get(), record, filled, &written);
    if (ok != 1) {
      const SocketIo::Outcome failed = Failure(ok);
      // What moved before counts; the next send meets the failure again (a broken session
      // stays broken) or goes on where this one stopped.
      return moved > 0 ? Outcome(Status::Done, moved) : failed;
    }
    moved += qint64(written);
    // Step over what this record took.
    qsizetype left = qsizetype(written);
    while (left > 0 && piece < count) {
      const qsizetype rest = pieces[piece].size() - offset;
      if (left < rest) {
        offset += left;
        left = 0;
      } else {
        left -= rest;
        ++piece;
        offset = 0;
      }
    }
  }
}

bool TlsSocket::ShutDownSending() {
  ERR_clear_error();
  if (established_) {
    SSL_shutdown(ssl_.get());  // best effort: a full socket buffer only loses the notice
    ERR_clear_error();
  }
  return ::shutdown(fd_, SHUT_WR) == 0;
}

}  // namespace tw
