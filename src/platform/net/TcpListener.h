#pragma once

#include <QString>
#include <QtGlobal>

namespace tw {

// A listening TCP socket on every interface (IPv6 with IPv4 mapped in where the system has
// IPv6, plain IPv4 otherwise), non-blocking, and the accepting of its connections. When the
// process runs out of descriptors a pending connection is still taken and closed at once
// (through a descriptor kept spare for it), so the socket does not stay readable for ever and
// the peer is refused instead of left waiting.
//
// Thread contract: Open, Close and Port on the owner's thread while no thread accepts; Accept
// on one thread at a time (the I/O thread that watches Descriptor()).
class TcpListener {
 public:
  // Pending connections the kernel may queue while the accepting thread is busy: thousands of
  // players can reconnect at once after a network hiccup. The kernel caps it at somaxconn.
  static constexpr int kBacklog = 4096;

  TcpListener() = default;
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Opens the port (0: one of the system's choosing). False with errno set when it cannot be
  // opened; an open listener is closed first.
  bool Open(quint16 port);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The port bound; 0 while closed.
  quint16 Port() const { return port_; }
  // For the I/O thread's loop (readable while connections wait); -1 while closed.
  int Descriptor() const { return fd_; }

  struct Accepted {
    enum class Status : quint8 {
      Connection,  // fd and address are the new connection's (non-blocking, close-on-exec)
      None,        // nothing waits
      Lost,        // one connection failed before it was taken; the next may be fine
      Shed,        // out of descriptors or memory: one waiting connection was refused
      Failed,      // the listening socket itself failed (errno)
    };
    Status status = Status::None;
    int fd = -1;
    QString address;  // as SocketIo::AddressText shows it
  };
  Accepted Accept();

  // Moves a connection into the place of descriptor slot, closing what slot held (a
  // connection given up for it), so that a descriptor taken near the limit goes back where the
  // numbers are dense. Returns the connection's new descriptor (slot), or -1 (errno) with both left
  // as they were.
  static int Renumber(int fd, int slot);

 private:
  int fd_ = -1;
  int spare_ = -1;
  quint16 port_ = 0;
};

}  // namespace tw
