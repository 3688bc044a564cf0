#pragma once

#include <QByteArrayView>
#include <memory>
#include <span>

#include "platform/net/SocketIo.h"

struct ssl_st;

namespace tw {

class TlsContext;

// The server's side of TLS on an accepted, non-blocking TCP connection: the same reads and
// sends as SocketIo's, with the same outcomes, so a server serves a secure connection as it
// serves a plain one. The handshake runs inside the first reads: until it is done a read
// moves nothing (WouldBlock), so the server's deadline for a silent connection also bounds a
// handshake that never ends. The descriptor stays the caller's: it is never closed here.
//
// A send that could not move everything must be repeated from where it stopped with the
// same bytes (more may follow them), as a stream server that keeps its place in a ring does.
//
// Thread contract: none of its own; used by the one thread that owns the descriptor.
class TlsSocket {
 public:
  // Null when the library cannot make the session (out of memory).
  static std::unique_ptr<TlsSocket> Accept(const TlsContext& context, int fd);
  ~TlsSocket();
  TlsSocket(const TlsSocket&) = delete;
  TlsSocket& operator=(const TlsSocket&) = delete;

  SocketIo::Outcome Receive(char* into, qint64 room);
  SocketIo::Outcome SendGathered(std::span<const QByteArrayView> pieces);
  // Tells the peer that no more data comes (close_notify, if the socket takes it now), then
  // shuts the sending side.
  bool ShutDownSending();

  // The handshake waits for the socket to take bytes, not for the peer's: the next chance
  // to go on is the socket's writability.
  bool WantsWrite() const { return wantsWrite_; }

 private:
  struct Free {
    void operator()(ssl_st* ssl) const;
  };
  TlsSocket(std::unique_ptr<ssl_st, Free> ssl, int fd);
  // The outcome of a call that returned result, as SocketIo tells it.
  SocketIo::Outcome Failure(int result);

  std::unique_ptr<ssl_st, Free> ssl_;
  int fd_;
  bool established_ = false;
  bool wantsWrite_ = false;
};

}  // namespace tw
