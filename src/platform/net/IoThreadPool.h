#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/net/IoConnection.h"
#include "platform/net/IoSendGroup.h"

namespace tw {

class IoThread;
class MainThreadWake;
struct IoCommand;
struct IoEvent;

// A small pool of I/O threads that serve the sockets of the station's TCP servers, so the
// kernel's send path and the readiness churn of thousands of connections run beside the main
// thread instead of on it. The station's logic stays on the main thread: it gets each read as
// a signal of the connection's handle and hands each message to the connection's thread as
// one shared buffer (a message to many is handed once to each thread). Order per connection
// is kept. Made and used on the main thread.
class IoThreadPool : public QObject {
  Q_OBJECT
 public:
  // The default takes one thread per core, at most kMaxThreads: each send of a message is a
  // send of its own, so the kernel's send path is what the threads share out, and a relay of
  // a thousand messages a second to a thousand players needs about ten of them. A thread
  // with nothing to do sleeps in the kernel and costs no processor time.
  static constexpr int kMaxThreads = 16;
  // Unsent bytes of all connections together (beyond what the kernels hold) past which the
  // connection whose backlog grows is dropped: a crowd of peers that do not read, each below
  // its own limit, cannot grow the station's memory without bound.
  static constexpr qint64 kUnsentTotalLimit = 64 * 1024 * 1024;
  // At the application's end: how long the queued sends of every connection may take to
  // reach their peers, in all.
  static constexpr int kExitDeliveryMs = 2000;

  // One thread per core, at most kMaxThreads.
  static int DefaultThreadCount();
  // The station's pool, made on first use with SetSharedThreadCount's number of threads (0:
  // the default). It lives until the application object ends, then gives every connection up
  // to kExitDeliveryMs to deliver what was sent to it.
  static IoThreadPool& Shared();
  // Before the first use of Shared.
  static void SetSharedThreadCount(int threads);

  explicit IoThreadPool(int threads, qint64 unsentTotalLimit = kUnsentTotalLimit,
                        QObject* parent = nullptr);
  // Finish(kExitDeliveryMs) unless it ran.
  ~IoThreadPool() override;

  // Takes a connected stream socket: makes it non-blocking, sets TCP_NODELAY, reads its
  // peer's address, and gives it to the thread with the fewest connections. On failure the
  // descriptor is closed and nullptr returned.
  IoConnection* Adopt(qintptr descriptor, QObject* parent,
                      qint64 sendBacklogLimit = IoConnection::kSendBacklogLimit);
  // Write on every open connection of the list, the bytes handed once to each thread.
  void SendToAll(const QByteArray& bytes, const std::vector<IoConnection*>& connections);
  // Write on every connection of the group but `except`: one hand-over per thread, whatever
  // the group's size. A connection closed since it joined is skipped by its thread.
  void SendToGroup(const QByteArray& bytes, const IoSendGroup& group,
                   const IoConnection* except = nullptr);
  // Delivers what every connection has queued, for waitMs in all at most, closes every
  // socket and ends the threads. Blocks; the pool takes nothing more afterwards.
  void Finish(int waitMs);

  int ThreadCount() const { return static_cast<int>(threads_.size()); }
  // Bytes written on all connections and not yet taken by the kernels.
  qint64 UnsentBytes() const { return unsent_.load(); }

 private:
  friend class IoConnection;
  void Send(IoConnection& connection, const QByteArray& bytes);
  void PostMany(int thread, const QByteArray& bytes,
                std::shared_ptr<const std::vector<std::shared_ptr<IoSocket>>> targets,
                quint64 except);
  void CloseSocket(IoConnection& connection, int graceMs);
  void AbortSocket(IoConnection& connection);
  void Forget(IoConnection& connection);
  void Dispatch(int thread);
  void Deliver(IoEvent& event);

  std::atomic<qint64> unsent_{0};
  // Each thread's wake-up of this one when its events turn non-empty; outlives the threads.
  std::vector<std::unique_ptr<MainThreadWake>> wakes_;
  std::vector<std::unique_ptr<IoThread>> threads_;
  std::vector<int> load_;  // open handles per thread
  // Events taken from the threads and not yet dispatched, so a nested event loop inside a
  // handler goes on in order rather than overtaking.
  std::deque<IoEvent> pending_;
  std::unordered_map<quint64, IoConnection*> handles_;
  quint64 nextId_ = 1;
  bool finished_ = false;
};

}  // namespace tw
