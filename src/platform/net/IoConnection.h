#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

namespace tw {

class IoThreadPool;
struct IoSocket;

// The main thread's side of an accepted TCP connection served by an I/O thread of an
// IoThreadPool: the thread owns the socket, reads it and sends on it; this handle hands it
// messages and receives what it read. Main thread only, never blocking.
//
// Each Write is one message of a protocol without framing, whose peers read a message per
// receive: the thread hands it to the kernel in a send of its own (TCP_NODELAY is set, so
// it leaves as a segment of its own while the peer keeps up) and never joins it with
// another. The bytes are shared with the caller, not copied. What the kernel does not take
// waits on the thread as whole messages, in order; a connection whose wait passes its
// backlog limit, or whose wait would take the pool's total of unsent bytes past its limit,
// is dropped, never waited for.
//
// Reads come as Received, at most kReceiveLimit bytes each, in the order read. Every ending
// is reported once, from the event loop, as Ended; a system error other than the peer's
// ordinary close comes as Failed just before it (a reset seen by a read is one).
class IoConnection : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kReceiveLimit = 16 * 1024;
  // Unsent bytes (beyond what the kernel holds) that make a peer too slow to keep: thousands
  // of chat lines it never read, and several times the contact list of 10,000 listeners.
  static constexpr qint64 kSendBacklogLimit = 1024 * 1024;
  // How long a connection closed from this side may take to deliver its last writes.
  static constexpr int kCloseGraceMs = 5000;

  enum class Ending {
    PeerClosed,  // the peer closed the connection (or reset it under a send)
    SlowReader,  // the send backlog passed its limit
    Error,       // a system error (Failed came first)
  };
  Q_ENUM(Ending)

  // A handle still open closes as Close does: what was written is still delivered.
  ~IoConnection() override;

  // The peer's address as text: dotted IPv4, also for an IPv4-mapped IPv6 address.
  const QString& PeerAddress() const { return peerAddress_; }
  // Open from accept until an ending is reported or Close.
  bool IsOpen() const { return open_; }

  // Sends the bytes after those written before. Succeeds always: a failure of the send is
  // reported later as the connection's ending. On a closed connection it does nothing.
  bool Write(const QByteArray& bytes);
  // Closes from this side: what was written is still delivered, then the sending side is
  // shut and the peer's own close awaited, for graceMs at most. Nothing more is emitted; the
  // handle may be deleted at once.
  void Close(int graceMs = kCloseGraceMs);
  // Closes at once, dropping what is queued. Nothing more is emitted.
  void Abort();

  quint64 Id() const { return id_; }
  int Thread() const { return thread_; }
  // The socket its thread serves, for the send groups to hold (never touched here).
  const std::shared_ptr<IoSocket>& Socket() const { return socket_; }

 signals:
  void Received(const QByteArray& bytes);
  // code: the system's error number (errno).
  void Failed(int code);
  void Ended(tw::IoConnection::Ending why);

 private:
  friend class IoThreadPool;
  IoConnection(IoThreadPool& pool, std::shared_ptr<IoSocket> socket, int thread,
               QString peerAddress, QObject* parent);

  QPointer<IoThreadPool> pool_;
  std::shared_ptr<IoSocket> socket_;
  quint64 id_;
  int thread_;
  QString peerAddress_;
  bool open_ = true;
};

}  // namespace tw
