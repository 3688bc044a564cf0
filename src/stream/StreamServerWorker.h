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

#include "stream/MmshRequest.h"
#include "stream/PacketRing.h"

namespace tw {

Q_DECLARE_LOGGING_CATEGORY(lcStreamServer)

class EpollLoop;
class StreamServerInbox;
class TcpListener;

// The stream server's loop (the platform's I/O loop, edge-triggered client sockets, all
// non-blocking): it accepts clients on the radio port, reads and classifies their requests,
// and fans the encoder session's header and packets out to them the way a large stream relay
// does. Each packet is framed once into an immutable, implicitly shared buffer kept in one
// ring; a client is only a position in that ring. A client whose position falls more than the
// lag cap behind the newest byte is dropped and reported, never waited for, and no client gets
// more than a bounded write per pass, so one fast reader cannot starve the others. New packets
// are offered to the listeners every half second, a few per write (the system calls are the
// cost that counts).
//
// Where a second feed plugs in (another encoding of the same mix on the same port): its
// session calls come through the inbox as items of their own and fill a PacketRing of their
// own; Route() maps the request to the feed, and Admit gives the client that feed's response
// head and ring. Flushing, the lag cap, the bounded write per pass, the half-second offers and
// the listener reports work on any client's ring as they are; only the view of a chunk
// (ChunkView) knows which bytes of it a kind of client gets.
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

  // loop: the loop the server thread runs, whose wake-up the inbox sets too.
  StreamServerWorker(EpollLoop& loop, StreamServerInbox& inbox, Callbacks callbacks);
  ~StreamServerWorker();
  StreamServerWorker(const StreamServerWorker&) = delete;
  StreamServerWorker& operator=(const StreamServerWorker&) = delete;

  // Owner's thread, while no Run() executes: forgets a stop request left from the last run, so
  // that a stop requested right after the next thread starts is never lost.
  void PrepareRun();
  // Serves the listener's connections (the listener is the caller's) until RequestStop() or a
  // fatal error (reported through `failed`). At most maxListeners play clients at once.
  void Run(TcpListener& listener, int maxListeners);
  void RequestStop();

 private:
  using Clock = std::chrono::steady_clock;

  enum class State { Reading, Sending, Lingering };
  // Which ring a request is served from, and how.
  struct Route {
    PacketRing* ring = nullptr;  // null: a response without packets
    bool open = false;           // the feed has a session to serve
  };

  struct Client {
    quint64 id = 0;
    int fd = -1;
    QString address;
    State state = State::Reading;
    MmshRequest::Kind kind = MmshRequest::Kind::Incomplete;
    QByteArray head;      // request bytes so far (Reading only)
    QByteArray preamble;  // response head + session header, sent before any packet
    qsizetype preambleSent = 0;
    PacketRing* ring = nullptr;  // the feed it takes packets from (play and bare ASF clients)
    PacketRing::Position at;     // its place in that ring
    bool writable = true;        // false from EAGAIN until the next EPOLLOUT edge
    bool queued = false;         // on ready_: hit the per-pass bound with more to write
    bool listener = false;       // counted and reported as a listener
    bool dead = false;
    Clock::time_point deadline;  // for Reading and Lingering
  };

  void ProcessInbox();
  void OnSessionStart(const QByteArray& header, int packetSize, int bitsPerSecond);
  void OnPacket(const QByteArray& packet);
  void OnSessionEnd();
  void DropLaggards();
  void FlushAll();

  bool Accept(TcpListener& listener);
  void OnClientEvent(quint64 id, quint32 events);
  void ReadRequest(Client& c);
  void DiscardInput(Client& c);
  Route RouteOf(MmshRequest::Kind kind);
  void Admit(Client& c, MmshRequest::Kind kind);
  // The bytes of a chunk this client gets: bare ASF clients get a $D chunk's packet without
  // its MMSH prefix and nothing of the end marker.
  static QByteArrayView ChunkView(const Client& c, const PacketRing::Chunk& chunk);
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

  EpollLoop& loop_;
  StreamServerInbox& inbox_;
  Callbacks callbacks_;
  std::atomic<bool> stopRequested_{false};

  // Session state: survives between runs.
  bool sessionOpen_ = false;
  QByteArray header_;       // ASF header + 50 Data Object bytes, fixed for the session
  QByteArray headerChunk_;  // the same as one $H chunk
  int packetSize_ = 0;
  quint32 nextLocationId_ = 0;
  PacketRing asf_;  // the session's $D chunks and its $E

  // Run state.
  bool running_ = false;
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
