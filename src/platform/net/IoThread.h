#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/net/EpollLoop.h"
#include "platform/net/IoConnection.h"
#include "platform/net/IoSocket.h"
#include "platform/net/SocketIo.h"
#include "platform/system/WorkerThread.h"

namespace tw {

// What a connection has read and the main thread not yet dispatched. The I/O thread stops
// reading a connection while this holds kReadAhead bytes, so a peer that floods a busy
// station is held back by TCP instead of growing memory; the main thread lets it go on.
struct IoReadGate {
  static constexpr qint64 kReadAhead = 2 * IoConnection::kReceiveLimit;
  std::atomic<qint64> undelivered{0};
  std::atomic<bool> paused{false};
};

// An instruction from the main thread to an I/O thread, carried out in the order posted.
struct IoCommand {
  enum class Kind : quint8 { Add, Send, SendMany, Close, Abort, Resume, Finish };
  using Targets = std::shared_ptr<const std::vector<std::shared_ptr<IoSocket>>>;
  Kind kind = Kind::Send;
  quint64 id = 0;
  int ms = 0;                        // Close: grace time; Finish: the wait for delivery
  QByteArray bytes;                  // Send, SendMany: shared with the writer, never copied
  std::shared_ptr<IoSocket> socket;  // Add: made on the main thread, filled in but for its queue
  Targets targets;                   // SendMany: shared, never changed
  quint64 except = 0;                // SendMany: the one left out (0: none)
};

// What an I/O thread reports to the main thread, in the order it happened per connection.
struct IoEvent {
  enum class Kind : quint8 { Received, Ended };
  Kind kind = Kind::Received;
  quint64 id = 0;
  QByteArray bytes;  // Received
  IoConnection::Ending why = IoConnection::Ending::PeerClosed;
  int code = 0;                      // Ended with Error: errno
  std::shared_ptr<IoReadGate> gate;  // Received
};

// One I/O thread of the pool: its own epoll set, its share of the connections, a queue of
// commands from the main thread and a queue of events back to it. Every send of a message
// is a send of its own; what the kernel does not take waits whole, in order, behind the
// messages before it. Nothing here touches Qt objects: events are handed over through the
// pool, which wakes the main thread once per batch.
class IoThread {
 public:
  // wake: called (on this thread) when the event queue turns non-empty.
  IoThread(std::atomic<qint64>& unsentTotal, qint64 unsentTotalLimit, std::function<void()> wake);
  ~IoThread();
  IoThread(const IoThread&) = delete;
  IoThread& operator=(const IoThread&) = delete;

  // Bytes of commands posted and not yet carried out (messages times their connections) at
  // which Post waits for the thread to catch up: when the kernel's sends are the bound, the
  // station relays at the pace the threads send instead of growing memory.
  static constexpr qint64 kPendingLimit = 32 * 1024 * 1024;
  // How long one Post waits at most; the window never freezes for a stuck thread.
  static constexpr int kPendingWaitMs = 2000;

  // From the main thread; the thread wakes when its queue was empty. Waits (bounded) while
  // the commands not yet carried out pass pendingLimit.
  void Post(IoCommand command);
  // The weight of the commands not yet carried out.
  qint64 Pending() const { return pending_.load(); }
  void SetPendingLimit(qint64 limit) { pendingLimit_ = limit; }
  // The events since the last call (main thread).
  std::vector<IoEvent> TakeEvents();
  // Waits until the thread has ended (after a Finish command).
  void Join();

 private:
  using Socket = IoSocket;
  using Clock = EpollLoop::Clock;

  void Run();
  void RunCommands();
  // Handles what epoll reports ready within waitMs (-1: until something is). Between the
  // commands of a batch the wake-up stays set, so the commands posted meanwhile run next.
  void PollReady(int waitMs, bool takeWake);
  void Carry(IoCommand& command);
  void OnReady(quint64 id, quint32 events);
  void Read(Socket& s);
  void Write(Socket& s, const QByteArray& bytes);
  // Hands the queue to the kernel, one send per message; Moved() unless the peer closed or a
  // system error came.
  SocketIo::Outcome Flush(Socket& s);
  void BeginClose(Socket& s, Clock::time_point deadline);
  // A closing socket whose queue is out shuts its sending side and awaits the peer's close.
  void ShutDownWhenFlushed(Socket& s);
  void Watch(Socket& s);
  // The connection's end, reported; the socket is gone afterwards.
  void End(Socket& s, IoConnection::Ending why, int code);
  void Remove(quint64 id);
  void DropQueue(Socket& s);
  void Emit(IoEvent event);
  int WaitMs() const;
  void CheckDeadlines();

  std::atomic<qint64>& unsentTotal_;
  const qint64 unsentTotalLimit_;
  std::function<void()> wake_;
  EpollLoop loop_;
  std::mutex mutex_;
  std::condition_variable caughtUp_;  // under mutex_: pending_ fell below half the limit
  std::atomic<qint64> pending_{0};
  qint64 pendingLimit_ = kPendingLimit;
  std::vector<IoCommand> commands_;  // under mutex_
  std::vector<IoEvent> events_;      // under mutex_
  // Thread only from here on.
  std::unordered_map<quint64, std::shared_ptr<Socket>> sockets_;
  std::unordered_set<quint64> closing_;  // the sockets with a deadline
  bool finishing_ = false;
  Clock::time_point finishBy_;
  WorkerThread thread_;
};

}  // namespace tw
