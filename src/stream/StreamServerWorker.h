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
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/system/WarningThrottle.h"
#include "stream/AsfRetimer.h"
#include "stream/ConnectionAdmission.h"
#include "stream/IcyInterleaver.h"
#include "stream/MmshRequest.h"
#include "stream/PacketRing.h"
#include "stream/RadioPortRoute.h"
#include "stream/StationStatus.h"

namespace tw {

Q_DECLARE_LOGGING_CATEGORY(lcStreamServer)

class EpollLoop;
class Mp3Feed;
class StationStatusBox;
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
// The MP3 encoding of the same mix is a second feed on the same port (GET /stream.mp3): its
// encoder's calls come through an inbox of their own (Mp3Feed) and fill a ring of their own,
// one chunk of whole frames per offer, so a listener joins on a frame boundary and a client
// that asked for titles gets its ICY blocks put in with one gathered write per chunk. The
// encoder runs while the port serves, so a new listener gets the head and a burst of the
// newest frames at once. Flushing, the lag cap, the
// bounded write per pass, the half-second offers and the listener reports work on any
// client's ring as they are; only the view of a chunk (ChunkView) knows which bytes of it a
// kind of client gets. The status for the listen page and the page itself are answers without
// a ring, built from the station's latest published status and the live listener count.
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
    // A line for the station's report: connections refused for a limit, at most one a
    // minute of each kind (see WarningThrottle).
    std::function<void(const QString& line)> refused;
  };

  // loop: the loop the server thread runs, whose wake-up the inbox sets too.
  // mp3: the MP3 feed, whose inbox this worker drains and whose listener count it keeps.
  // status: what the station published last, read for each answer that tells of it.
  StreamServerWorker(EpollLoop& loop, StreamServerInbox& inbox, Mp3Feed& mp3,
                     const StationStatusBox& status, Callbacks callbacks);
  ~StreamServerWorker();
  StreamServerWorker(const StreamServerWorker&) = delete;
  StreamServerWorker& operator=(const StreamServerWorker&) = delete;

  // Owner's thread, while no Run() executes: forgets a stop request left from the last run, so
  // that a stop requested right after the next thread starts is never lost.
  void PrepareRun();
  // Serves the listener's connections (the listener is the caller's) until RequestStop() or a
  // fatal error (reported through `failed`). At most maxListeners play clients at once; every
  // connection is taken in by the admission's limits (the total is the worker's own).
  void Run(TcpListener& listener, int maxListeners, ConnectionAdmission::Limits admission);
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
    QString key;  // what the per-address limit counts it by
    Clock::time_point accepted;
    State state = State::Reading;
    RadioPortRoute::Kind route = RadioPortRoute::Kind::Incomplete;
    MmshRequest::Kind kind = MmshRequest::Kind::Incomplete;  // of a Windows route
    QByteArray head;                                         // request bytes so far (Reading only)
    QByteArray preamble;  // response head + session header, sent before any packet
    qsizetype preambleSent = 0;
    PacketRing* ring = nullptr;  // the feed it takes packets from (play and bare ASF clients)
    PacketRing::Position at;     // its place in that ring
    bool writable = true;        // false from EAGAIN until the next EPOLLOUT edge
    bool queued = false;         // on ready_: hit the per-pass bound with more to write
    bool listener = false;       // counted and reported as a listener
    bool dead = false;
    Clock::time_point deadline;           // for Reading and Lingering; an MP3 listener's first wait
    std::unique_ptr<IcyInterleaver> icy;  // an MP3 listener that asked for titles
    std::optional<quint32> clockBase;     // a WMA listener's: its first packet's send time
  };
  // The title block in effect from the MP3 ring's chunk seq on.
  struct TitleMark {
    quint64 seq = 0;
    QByteArray block;
  };

  void ProcessInbox();
  void OnSessionStart(const QByteArray& header, int packetSize, int bitsPerSecond);
  void OnPacket(const QByteArray& packet);
  void OnSessionEnd();
  void OnMp3Start(int kbps);
  void OnMp3Frames(const QByteArray& frames);
  void OnMp3Title(const QString& title);
  void SealMp3();
  void TrimTitles();
  const QByteArray& TitleAt(quint64 seq) const;
  PacketRing::Position Mp3Start() const;
  void DropLaggards();
  void FlushAll();

  bool Accept(TcpListener& listener);
  // Closes the oldest connection that has not asked for a stream yet (and has had its time to
  // ask), to make room for the new one fd when the descriptors run short; fd takes its descriptor's
  // number when fd lies in the reserve. The new one's descriptor, or -1 when there is none to give
  // way (fd is left to the caller then).
  int EvictIdleFor(int fd);
  // Stops taking connections for a moment (they wait in the kernel's queue) when the
  // descriptors run out, instead of spinning on a socket that stays readable.
  void PauseAccepting(TcpListener& listener);
  void ResumeAccepting(TcpListener& listener);
  // The report's and stderr's lines of refusals, each kind at most once a minute.
  void NoteRefusedAddress(const QString& address);
  void NoteShortOfDescriptors();
  void TellRefusals(bool onlyDue);
  void OnClientEvent(quint64 id, quint32 events);
  void ReadRequest(Client& c);
  void DiscardInput(Client& c);
  Route RouteOf(const RadioPortRoute::Route& request);
  void Admit(Client& c, const RadioPortRoute::Route& request);
  void AdmitListener(Client& c, PacketRing& ring);
  // The station's status with the live listener count.
  StationStatus LiveStatus() const;
  // The bytes of a chunk this client gets: bare ASF clients get a $D chunk's packet without
  // its MMSH prefix and nothing of the end marker.
  static QByteArrayView ChunkView(const Client& c, const PacketRing::Chunk& chunk);
  // ChunkView, with a WMA listener's packet times counted from its own first packet.
  QByteArrayView WithOwnClock(Client& c, const PacketRing::Chunk& chunk);
  void Flush(Client& c);
  // Flush for a client that gets ICY blocks between its MP3 bytes.
  void FlushIcy(Client& c);
  // One gathered send: the bytes the socket took, or -1 when it took none (its buffer full:
  // the client waits for the next readiness edge; an error: the client is closed).
  qint64 Send(Client& c, std::span<const QByteArrayView> pieces);
  // Puts a client that has more to write on the list of the next pass.
  void QueueIfMore(Client& c);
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
  Mp3Feed& mp3Feed_;
  const StationStatusBox& status_;
  Callbacks callbacks_;
  std::atomic<bool> stopRequested_{false};

  // Session state: survives between runs.
  bool sessionOpen_ = false;
  QByteArray header_;       // ASF header + 50 Data Object bytes, fixed for the session
  QByteArray headerChunk_;  // the same as one $H chunk
  int packetSize_ = 0;
  quint32 nextLocationId_ = 0;
  PacketRing asf_;  // the session's $D chunks and its $E

  // The MP3 feed: survives between runs, its frames do not.
  PacketRing mp3_;         // chunks of whole frames, no end marker
  QByteArray mp3Pending_;  // frames not yet offered, sealed into one chunk at the offer
  quint64 mp3Fresh_ = 0;   // the first chunk of the encoder's current stream
  std::deque<TitleMark> titles_;
  Clock::time_point lastMp3Frames_;
  int mp3Listeners_ = 0;

  // Run state.
  bool running_ = false;
  int maxListeners_ = 0;
  quint16 port_ = 0;
  int listeners_ = 0;
  bool failed_ = false;
  quint64 nextClientId_ = 1;
  std::unordered_map<quint64, std::unique_ptr<Client>> clients_;
  std::vector<quint64> ready_;
  std::vector<quint64> dead_;
  std::deque<quint64> acceptOrder_;  // clients in order of connection, for EvictIdleFor (lazily)
  ConnectionAdmission admission_;
  bool acceptPaused_ = false;
  Clock::time_point acceptResume_;
  WarningThrottle refusedAddresses_;
  QString lastRefusedAddress_;
  WarningThrottle shortOfDescriptors_;
  WarningThrottle slowListeners_;
  bool flushPending_ = false;  // packets in the ring that the listeners have not been offered
  Clock::time_point nextFlush_;
  quint64 slowDropped_ = 0;
  AsfRetimer retimer_;  // the WMA listeners' own clocks, for the write being built
};

}  // namespace tw
