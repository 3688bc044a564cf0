#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/system/WarningThrottle.h"
#include "stream/AsfListenerFeed.h"
#include "stream/ClientWriter.h"
#include "stream/ConnectionAdmission.h"
#include "stream/EncodedListenerFeed.h"
#include "stream/FeedSnapshot.h"
#include "stream/HandshakeRate.h"
#include "stream/PacketRing.h"
#include "stream/RadioPortRoute.h"
#include "stream/ShardReturns.h"
#include "stream/StationStatus.h"
#include "stream/StreamClient.h"

namespace tw {

Q_DECLARE_LOGGING_CATEGORY(lcStreamServer)

class EpollLoop;
class EncodedFeed;
class LiveGate;
class StationStatusBox;
class StreamServerInbox;
class StreamShard;
class TcpListener;
class TlsContextBox;

// The stream server's first thread (the platform's I/O loop, edge-triggered client sockets, all
// non-blocking): it accepts clients on the radio port, reads and classifies their requests,
// answers the ones that want no stream, reads the live sources, and hands each admitted listener
// to a listener thread (StreamShard) that fans its feed's chunks out the way a large stream
// relay does. Listener threads are started as the listeners grow, one per
// SetListenersPerThread() of them, at most one per core beside this one; each reads an
// immutable snapshot of the rings that this thread publishes at each offer. Each
// format is a feed of its own (ListenerFeed: the Windows Media session, the MP3, AAC and Opus
// encodings of the same mix) that frames its chunks once into an immutable, implicitly shared ring;
// a client is only a position in its feed's ring. The worker keeps the connections, the limits and
// the writing: a client whose position falls more than the lag cap behind the newest byte is
// dropped and reported, never waited for, and no client gets more than a bounded write per pass, so
// one fast reader cannot starve the others. New chunks are offered to the listeners every
// second, a few per write (the system calls are the cost that counts). The status for the listen
// page and the page itself are answers without a feed, built from the station's latest published
// status and the live listener count.
//
// The feeds, their counts, the admission's limits and the listener reports stay on this thread:
// each listener that leaves a listener thread comes back here (ShardReturns) to be counted off.
//
// Thread contract: Run() executes on the stream server thread, and while it runs nothing else of
// the worker is touched from other threads except RequestStop() (any thread, never blocks). The
// callbacks are invoked on the server thread. Between runs the owner calls PrepareRun() and then
// Run() again on a new thread; the session (header and recent packets) survives, the clients do
// not (the listener threads end with the run).
class StreamServerWorker final : private ClientWriter::Owner {
 public:
  struct Callbacks {
    std::function<void(quint64 id, const QString& address,
                       std::shared_ptr<const ListenerDetails> details)>
        listenerConnected;
    std::function<void(quint64 id, const QString& address)> listenerDisconnected;
    std::function<void(const QString& text)> failed;
    // A line for the station's report: connections refused for a limit, at most one a
    // minute of each kind (see WarningThrottle).
    std::function<void(const QString& line)> refused;
  };

  // loop: the loop the server thread runs, whose wake-up the inbox sets too.
  // encoded: the encoded formats' feeds (by StreamFormat), whose inboxes this worker drains
  // and whose listener counts it keeps.
  // status: what the station published last, read for each answer that tells of it.
  using EncodedFeeds = std::array<EncodedFeed*, kStreamFormats.size()>;
  StreamServerWorker(EpollLoop& loop, StreamServerInbox& inbox, const EncodedFeeds& encoded,
                     const StationStatusBox& status, Callbacks callbacks);
  ~StreamServerWorker();
  StreamServerWorker(const StreamServerWorker&) = delete;
  StreamServerWorker& operator=(const StreamServerWorker&) = delete;

  // Where live presenters' source requests go (null: refused as the port always did). Set
  // while no Run() executes.
  void SetLiveGate(LiveGate* gate) { live_ = gate; }
  // How many listeners a listener thread takes before the next one starts (while no Run()
  // executes).
  static constexpr int kListenersPerThread = 2000;
  void SetListenersPerThread(int listeners) { listenersPerThread_ = std::max(1, listeners); }

  // Listeners dropped as too slow since the worker was made (any thread).
  quint64 SlowDropped() const { return slowDroppedTotal_.load(std::memory_order_relaxed); }

  // Owner's thread, while no Run() executes: forgets a stop request left from the last run, so
  // that a stop requested right after the next thread starts is never lost.
  void PrepareRun();
  // Serves the listener's connections (the listener is the caller's) until RequestStop() or a
  // fatal error (reported through `failed`). At most maxListeners play clients at once; every
  // connection is taken in by the admission's limits (the total is the worker's own).
  // secure: the port that serves the same over TLS, each new connection with the context the
  // box holds then; none when its listener is null.
  struct SecurePort {
    TcpListener* listener = nullptr;
    const TlsContextBox* contexts = nullptr;
  };
  void Run(TcpListener& listener, int maxListeners, ConnectionAdmission::Limits admission,
           SecurePort secure);
  void RequestStop();

 private:
  using Clock = std::chrono::steady_clock;

  using State = StreamClient::State;
  using Client = StreamClient;

  void ProcessInbox();
  // Copies of the rings for the listener threads: every feed's, or one feed's when its ring has
  // changed since its last copy.
  void PublishAll();
  void PublishIfBehind(int feedIndex);
  // The listeners admitted in this pass go to their threads.
  void HandOffMoving();
  // The listener thread for one more listener (a new one when they are all full); null when
  // none can be started.
  StreamShard* ShardForNext(int& index);
  // What the listener threads gave back: listeners gone and connections closed.
  void TakeReturns();
  void StopShards();

  bool Accept(TcpListener& listener, bool secure);
  // Closes the oldest connection that has not asked for a stream yet (and has had its time to
  // ask), to make room for the new one fd when the descriptors run short; fd takes its descriptor's
  // number when fd lies in the reserve. The new one's descriptor, or -1 when there is none to give
  // way (fd is left to the caller then).
  int EvictIdleFor(int fd);
  // Stops taking connections for a moment (they wait in the kernel's queue) when the
  // descriptors run out, instead of spinning on a socket that stays readable.
  void PauseAccepting();
  void ResumeAccepting();
  // The report's and stderr's lines of refusals, each kind at most once a minute.
  void NoteRefusedAddress(const QString& address);
  void NoteShortOfDescriptors();
  // where: the host that starts secure sessions too often, or "*:port" for all of them.
  void NoteFastHandshakes(const QString& where);
  void TellRefusals(bool onlyDue);
  void OnClientEvent(quint64 id, quint32 events);
  void ReadRequest(Client& c);
  // A live presenter's request: checked at the gate, answered, and its stream read.
  void AdmitSource(Client& c, RadioPortRoute::Kind kind);
  void ReadSource(Client& c);
  void ReadSourcesWithMore();
  // The feed that serves the request; null for an answer without a stream.
  ListenerFeed* FeedOf(const RadioPortRoute::Route& request);
  void Admit(Client& c, const RadioPortRoute::Route& request);
  void AdmitListener(Client& c, ListenerFeed& feed, const QByteArray& head);
  // The station's status with the live listener count.
  StationStatus LiveStatus() const;
  void Close(Client& c, const char* why) override;
  void ReleaseListener(Client& c) override;
  // A listener's departure counted: the station's and its feed's counts, the report.
  void CountOff(quint64 id, const QString& address, ListenerFeed* feed);
  void Sweep();
  void BuryDead();
  void CloseAll();
  void Fail(const char* what);

  std::array<ListenerFeed*, 1 + kStreamFormats.size()> Feeds() {
    return {&asf_, encoded_[0].get(), encoded_[1].get(), encoded_[2].get(), encoded_[3].get()};
  }

  EpollLoop& loop_;
  LiveGate* live_ = nullptr;
  std::vector<Client*> sources_;  // the live sources being read
  const StationStatusBox& status_;
  Callbacks callbacks_;
  std::atomic<bool> stopRequested_{false};

  // The feeds: their sessions survive between runs.
  AsfListenerFeed asf_;
  std::array<std::unique_ptr<EncodedListenerFeed>, kStreamFormats.size()> encoded_;
  ListenerFeed::Events feedEvents_;

  // Run state.
  bool running_ = false;
  int maxListeners_ = 0;
  quint16 port_ = 0;
  TcpListener* plain_ = nullptr;
  SecurePort secure_;
  int listeners_ = 0;
  bool failed_ = false;
  quint64 nextClientId_ = 1;
  std::unordered_map<quint64, std::unique_ptr<Client>> clients_;
  ClientWriter writer_;  // this thread's answers (its clients have no feed)
  std::vector<quint64> dead_;
  std::vector<quint64> moving_;  // admitted in this pass, handed off at its end

  // The listener threads, started as the listeners grow, and what this thread knows of them.
  int listenersPerThread_ = kListenersPerThread;
  std::vector<std::unique_ptr<StreamShard>> shards_;
  std::vector<int> shardListeners_;  // each thread's listeners, as counted here
  int handedOut_ = 0;                // connections the listener threads hold
  ShardReturns returns_;
  FeedSnapshots published_;          // what the listener threads were last given
  std::deque<quint64> acceptOrder_;  // clients in order of connection, for EvictIdleFor (lazily)
  ConnectionAdmission admission_;
  bool acceptPaused_ = false;
  Clock::time_point acceptResume_;
  WarningThrottle refusedAddresses_;
  QString lastRefusedAddress_;
  WarningThrottle shortOfDescriptors_;
  HandshakeRate handshakes_;
  WarningThrottle fastHandshakes_;
  QString lastFastHandshakes_;
  bool flushPending_ = false;  // packets in the ring that the listeners have not been offered
  Clock::time_point nextFlush_;
  quint64 slowDroppedAtStart_ = 0;  // the total when this run began
  std::atomic<quint64> slowDroppedTotal_{0};
};

}  // namespace tw
