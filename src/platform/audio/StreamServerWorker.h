#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/MmshRequest.h"

namespace tw {

Q_DECLARE_LOGGING_CATEGORY(lcStreamServer)

class StreamServerInbox;

// The stream server's poll loop (epoll, edge-triggered client sockets, all non-blocking): it
// accepts clients on the radio port, reads and classifies their requests, and fans the encoder
// session's header and packets out to them the way a large stream relay does. Each packet is
// framed once into an immutable, implicitly shared buffer kept in one ring; a client is only a
// position in that ring. A client whose position falls more than the lag cap behind the newest
// byte is dropped and reported, never waited for, and no client gets more than a bounded write
// per pass, so one fast reader cannot starve the others. New packets are offered to the
// listeners every half second, a few per write (the system calls are the cost that counts).
//
// Thread contract: Run() executes on the stream server thread, and while it runs nothing else of
// the worker is touched from other threads except RequestStop() (any thread, never blocks). The
// callbacks are invoked on the server thread. Between runs the owner calls PrepareRun() and then
// Run() again on a new thread; the session (header and recent packets) survives, the clients do
// not.
class StreamServerWorker {
 public:
  struct Callbacks {
    std::function<void(quint64 id, const QString& address)> listenerConnected;
    std::function<void(quint64 id, const QString& address)> listenerDisconnected;
    std::function<void(const QString& text)> failed;
  };

  StreamServerWorker(StreamServerInbox& inbox, Callbacks callbacks);
  ~StreamServerWorker();
  StreamServerWorker(const StreamServerWorker&) = delete;
  StreamServerWorker& operator=(const StreamServerWorker&) = delete;

  // Owner's thread, while no Run() executes: forgets a stop request left from the last run, so
  // that a stop requested right after the next thread starts is never lost.
  void PrepareRun();
  // Serves on listenFd (listening, non-blocking, owned by the caller) until RequestStop() or a
  // fatal error (reported through `failed`). At most maxListeners play clients at once.
  void Run(int listenFd, int maxListeners);
  void RequestStop();

 private:
  using Clock = std::chrono::steady_clock;

  struct Chunk {
    QByteArray framed;     // the $D (or $E) chunk as MMSH clients get it
    qint64 startByte = 0;  // its position in the session's framed byte stream
    bool end = false;      // the end-of-session marker: bare ASF clients get nothing of it
    QByteArrayView View(bool plain) const;
  };

  enum class State { Reading, Sending, Lingering };

  struct Client {
    quint64 id = 0;
    int fd = -1;
    QString address;
    State state = State::Reading;
    MmshRequest::Kind kind = MmshRequest::Kind::Incomplete;
    QByteArray head;      // request bytes so far (Reading only)
    QByteArray preamble;  // response head + session header, sent before any packet
    qsizetype preambleSent = 0;
    bool streams = false;  // takes packets from the ring (play and bare ASF clients)
    quint64 nextSeq = 0;   // ring position: next chunk, and how much of it is written
    qsizetype chunkSent = 0;
    bool writable = true;   // false from EAGAIN until the next EPOLLOUT edge
    bool queued = false;    // on ready_: hit the per-pass bound with more to write
    bool listener = false;  // counted and reported as a listener
    bool dead = false;
    Clock::time_point deadline;  // for Reading and Lingering
  };

  void ProcessInbox(bool drainWake = true);
  void OnSessionStart(const QByteArray& header, int packetSize, int bitsPerSecond);
  void OnPacket(const QByteArray& packet);
  void OnSessionEnd();
  void Append(Chunk chunk);
  void DropLaggards();
  void TrimRing();
  void FlushAll();

  bool Accept(int listenFd);
  void OnClientEvent(quint64 id, quint32 events);
  void ReadRequest(Client& c);
  void DiscardInput(Client& c);
  void Admit(Client& c, MmshRequest::Kind kind);
  void Flush(Client& c);
  void Advance(Client& c, qsizetype written, bool& sawEnd);
  bool HasMoreToWrite(const Client& c) const;
  void Linger(Client& c);
  void Close(Client& c, const char* why);
  void ReleaseListener(Client& c);
  void Sweep();
  void ServeReady();
  void BuryDead();
  void CloseAll();
  void Fail(const char* what);
  quint64 BurstStart() const;
  quint64 EndSeq() const { return baseSeq_ + quint64(ring_.size()); }
  const Chunk& ChunkAt(quint64 seq) const { return ring_[std::size_t(seq - baseSeq_)]; }

  StreamServerInbox& inbox_;
  Callbacks callbacks_;
  int stopFd_ = -1;
  std::atomic<bool> stopRequested_{false};

  // Session state: survives between runs.
  bool sessionOpen_ = false;
  QByteArray header_;       // ASF header + 50 Data Object bytes, fixed for the session
  QByteArray headerChunk_;  // the same as one $H chunk
  int packetSize_ = 0;
  qint64 lagCapBytes_ = 0;
  quint32 nextLocationId_ = 0;
  std::deque<Chunk> ring_;
  quint64 baseSeq_ = 0;  // sequence number of ring_.front()
  qint64 appendedBytes_ = 0;

  // Run state.
  int epollFd_ = -1;
  int spareFd_ = -1;
  int maxListeners_ = 0;
  int listeners_ = 0;
  bool failed_ = false;
  quint64 nextClientId_ = 1;
  std::unordered_map<quint64, std::unique_ptr<Client>> clients_;
  std::vector<quint64> ready_;
  std::vector<quint64> dead_;
  bool flushPending_ = false;  // packets in the ring that the listeners have not been offered
  Clock::time_point nextFlush_;
  quint64 slowDropped_ = 0;
};

}  // namespace tw
