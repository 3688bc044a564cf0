#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace tw {

// An accepted TCP connection on a bare non-blocking descriptor, for servers that hold
// thousands of them: no per-connection read or write buffer is kept beyond what the kernel
// did not take. Main thread only (the thread that made it), never blocking.
//
// Reads come as Received, at most kReceiveLimit bytes per readiness notification. Each write
// is one message of a protocol without framing, whose peers read a message per receive: it
// is handed to the kernel at once in a send of its own (TCP_NODELAY is set, so it leaves as a
// segment of its own while the peer keeps up), and never joined with another. What the
// kernel does not take waits in a queue of whole messages (their bytes shared with the
// caller, not copied) that the write notifier sends on, one send per message; the queue's
// memory is given back once it is empty. A connection whose queue passes kSendBacklogLimit
// is dropped, never waited for.
//
// Every ending is reported once, later from the event loop (never from inside Write or
// Close), as Ended; a system error other than the peer's ordinary close or reset comes as
// Failed just before it.
class LeanTcpConnection : public QObject {
  Q_OBJECT
 public:
  // Bytes taken from the kernel per notification at most. Player messages are a few hundred
  // bytes; a longer read is handed on in pieces, as any split read would be.
  static constexpr qint64 kReceiveLimit = 16 * 1024;
  // Unsent bytes (beyond what the kernel holds) that make a peer too slow to keep: thousands
  // of chat lines it never read, and several times the contact list of 10,000 listeners.
  static constexpr qint64 kSendBacklogLimit = 1024 * 1024;
  // How long a connection closed from this side may take to deliver its last writes.
  static constexpr int kCloseGraceMs = 5000;

  enum class Ending {
    PeerClosed,  // the peer closed or reset the connection
    SlowReader,  // the send backlog passed its limit
    Error,       // a system error (Failed came first)
  };
  Q_ENUM(Ending)

  // Takes ownership of a connected stream socket: makes it non-blocking and reads its peer's
  // address. On failure the descriptor is closed and nullptr returned.
  static LeanTcpConnection* Adopt(qintptr descriptor, QObject* parent,
                                  qint64 sendBacklogLimit = kSendBacklogLimit);
  ~LeanTcpConnection() override;

  // The peer's address as text: dotted IPv4, also for an IPv4-mapped IPv6 address.
  const QString& PeerAddress() const { return peerAddress_; }
  // Open from accept until an ending or Close.
  bool IsOpen() const { return state_ == State::Open; }
  // Bytes written but not yet taken by the kernel.
  qint64 BytesQueued() const { return queuedBytes_ - headOffset_; }

  // Sends the bytes after those written before. False only when an error has been seen on
  // the connection and not yet reported; on a closed connection it does nothing and
  // succeeds.
  bool Write(const QByteArray& bytes);
  // Closes from this side: what was written is still delivered, then the sending side is
  // shut and the peer's own close awaited, for graceMs at most. Nothing more is emitted;
  // with deleteWhenDone the object deletes itself once the descriptor is closed.
  void Close(int graceMs = kCloseGraceMs, bool deleteWhenDone = true);
  // Closes at once, dropping what is queued. Nothing more is emitted.
  void Abort();

  // The dotted IPv4 text of a socket address (sockaddr_in or sockaddr_in6, IPv4-mapped
  // shown dotted); "" for other families.
  static QString AddressText(const void* sockaddr);

 signals:
  void Received(const QByteArray& bytes);
  // code: the system's error number (errno).
  void Failed(int code);
  void Ended(tw::LeanTcpConnection::Ending why);

 private:
  enum class State { Open, Ending, Closing, Closed };

  LeanTcpConnection(int fd, QString peerAddress, qint64 sendBacklogLimit, QObject* parent);

  void OnReadable();
  void OnWritable();
  // Hands as much of the queue to the kernel as it takes, a send per message; false on a
  // hard error.
  bool Flush();
  // One send of the bytes from offset on: the count the kernel took, 0 when it took none for
  // now, -1 on a hard error (errno set).
  qsizetype SendSome(const QByteArray& bytes, qsizetype offset);
  void DropQueue();
  // Records an ending and reports it from the event loop.
  void End(Ending why, int code);
  void ShutDownWhenFlushed();
  void CloseDescriptor();

  int fd_ = -1;
  State state_ = State::Open;
  Ending ending_ = Ending::PeerClosed;
  bool deleteWhenDone_ = false;
  QString peerAddress_;
  qint64 sendBacklogLimit_;
  QSocketNotifier* readNotifier_ = nullptr;
  QSocketNotifier* writeNotifier_ = nullptr;  // enabled only while the queue holds bytes
  // Whole messages written, not yet taken by the kernel; the front one from headOffset_ on.
  QList<QByteArray> queue_;
  qint64 queuedBytes_ = 0;  // of every message in queue_, the front one whole
  qsizetype headOffset_ = 0;
};

}  // namespace tw
