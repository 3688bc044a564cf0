#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <span>

namespace tw {

// The operations of a non-blocking TCP connection that every I/O thread of the station does
// the same way: reads and sends that retry an interrupted call and tell "the kernel takes no
// more now" from the peer's close and from a real error, sends that never raise SIGPIPE, and
// the peer's address as the station shows it.
//
// Thread contract: none of its own; a descriptor is used by the one thread that owns it.
class SocketIo {
 public:
  struct Outcome {
    enum class Status : quint8 {
      Done,        // bytes moved (a send may have taken fewer than offered)
      WouldBlock,  // nothing moved: the kernel's buffer is full (send) or empty (read)
      PeerClosed,  // read: the peer's orderly close; send: a reset or a broken pipe
      Error,       // a system error (code); a read's ECONNRESET is one
    };
    Status status = Status::Done;
    qint64 bytes = 0;
    int code = 0;  // errno, for Error

    bool Moved() const { return status == Status::Done; }
  };

  // The most pieces one gathered send takes.
  static constexpr int kMaxPieces = 32;

  static Outcome Receive(int fd, char* into, qint64 room);
  static Outcome Send(int fd, QByteArrayView bytes);
  // One send of the pieces in order (at most kMaxPieces of them), as one stream of bytes.
  static Outcome SendGathered(int fd, std::span<const QByteArrayView> pieces);
  // Shuts the sending side (the peer reads the end of our data); false on failure.
  static bool ShutDownSending(int fd);
  static void Close(int fd);
  // The bytes the kernel still holds for the peer (sent and not acknowledged, or not sent).
  static qint64 KernelUnsent(int fd);

  // Every small write leaves as a segment of its own instead of waiting for the peer's
  // acknowledgement of the one before. Does nothing on a socket that is not TCP.
  static void SetNoDelay(int fd);
  // The kernel's send buffer asked for (the kernel doubles it).
  static void SetSendBuffer(int fd, int bytes);
  static bool MakeNonBlocking(int fd);

  // A socket address (sockaddr_storage and the like) as text: dotted IPv4, also for an
  // IPv4-mapped IPv6 address; IPv6 as such; "" for any other family.
  static QString AddressText(const void* sockaddr);
  // The connected peer's address as AddressText gives it; nothing (errno set) when the socket
  // has no peer.
  static std::optional<QString> PeerAddress(int fd);
  // The socket's own address and port as a URL's authority: "10.0.0.5:1620", "[::1]:1620"
  // (an IPv4-mapped address shown dotted); nothing (errno set) on failure.
  static std::optional<QString> LocalAuthority(int fd);
};

}  // namespace tw
