/*
 * Places each accepted socket on one of several I/O threads and carries traffic between those
 * threads and the connection handles, which stay on the main thread. Downwards, each operation
 * becomes an IoCommand posted to the thread that holds the socket. Upwards, a thread's wake-up
 * runs Dispatch, which collects its events and has Deliver turn them into signals of the handle.
 * Handles are found by id, so an event that arrives after its handle is forgotten finds nothing
 * and is dropped. Finish is the last step: it ends the threads, and Adopt and the group sends
 * refuse work from then on.
 */
#include "platform/net/IoThreadPool.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/net/IoSocket.h"
#include "platform/net/IoThread.h"
#include "platform/net/SocketIo.h"
#include "platform/system/MainThreadWake.h"

namespace tw {
namespace {

Q_LOGGING_CATEGORY(lcIo, "tw.net.io")

IoThreadPool* gShared = nullptr;
int gSharedThreads = 0;

}  // namespace

int IoThreadPool::DefaultThreadCount() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency may return 0 when the count is unknown, which the clamp turns into one
  // thread; 32 cores give 16.
  return std::clamp(cores, 1, kMaxThreads);
}

IoThreadPool& IoThreadPool::Shared() {
  if (!gShared) {
    gShared = new IoThreadPool(gSharedThreads > 0 ? gSharedThreads : DefaultThreadCount());
    // Runs as the application object ends, after the station is gone: its last sends get
    // their bounded time to reach the peers.
    qAddPostRoutine([] {
      delete gShared;
      gShared = nullptr;
    });
  }
  return *gShared;
}

void IoThreadPool::SetSharedThreadCount(int threads) {
  // 0 stays 0 here, and Shared reads it as a request for the default count.
  gSharedThreads = std::clamp(threads, 0, kMaxThreads);
}

IoThreadPool::IoThreadPool(int threads, qint64 unsentTotalLimit, QObject* parent)
    : QObject(parent) {
  threads = std::clamp(threads, 1, kMaxThreads);
  for (int i = 0; i < threads; ++i) {
    // The wake-up has to exist before its thread, which keeps a raw pointer to it and may call it
    // as soon as it has an event.
    wakes_.push_back(std::make_unique<MainThreadWake>([this, i] { Dispatch(i); }));
    MainThreadWake* wake = wakes_.back().get();
    threads_.push_back(
        std::make_unique<IoThread>(unsent_, unsentTotalLimit, [wake] { wake->Wake(); }));
    load_.push_back(0);
  }
}

IoThreadPool::~IoThreadPool() {
  Finish(kExitDeliveryMs);
  // The handles are not deleted here and may outlive the pool, so each is detached and marked
  // closed, without a signal.
  for (auto& [id, handle] : handles_) {
    handle->pool_ = nullptr;
    handle->open_ = false;
  }
}

IoConnection* IoThreadPool::Adopt(qintptr descriptor, QObject* parent, qint64 sendBacklogLimit) {
  const int fd = static_cast<int>(descriptor);
  const std::optional<QString> peer =
      finished_ || !SocketIo::MakeNonBlocking(fd) ? std::nullopt : SocketIo::PeerAddress(fd);
  if (!peer) {
    qCDebug(lcIo) << "accepted connection not taken:" << std::strerror(errno);
    SocketIo::Close(fd);
    return nullptr;
  }
  // Every message leaves in a segment of its own rather than waiting for the acknowledgement
  // of the one before. Not a stream socket of TCP (a test's local socket): nothing to set.
  SocketIo::SetNoDelay(fd);
  // On a tie the first thread wins: loads of 2, 1, 1 choose thread 1.
  const int thread = static_cast<int>(std::min_element(load_.begin(), load_.end()) - load_.begin());
  const quint64 id = nextId_++;
  auto socket = std::make_shared<IoSocket>();
  socket->id = id;
  socket->fd = fd;
  socket->backlogLimit = sendBacklogLimit;
  socket->gate = std::make_shared<IoReadGate>();
  auto* handle = new IoConnection(*this, socket, thread, *peer, parent);
  handles_.emplace(id, handle);
  ++load_[thread];
  IoCommand add;
  add.kind = IoCommand::Kind::Add;
  add.id = id;
  add.socket = std::move(socket);
  // Posted before the handle is returned, so Add precedes any command for this id; a thread
  // ignores commands for ids it does not hold.
  threads_[thread]->Post(std::move(add));
  return handle;
}

void IoThreadPool::Send(IoConnection& c, const QByteArray& bytes) {
  IoCommand send;
  send.kind = IoCommand::Kind::Send;
  send.id = c.Id();
  send.bytes = bytes;
  threads_[c.Thread()]->Post(std::move(send));
}

void IoThreadPool::SendToAll(const QByteArray& bytes,
                             const std::vector<IoConnection*>& connections) {
  if (bytes.isEmpty() || finished_) {
    return;
  }
  // Sorted by thread first: connections on threads 0, 0 and 2 cost two commands, not three.
  std::vector<std::vector<std::shared_ptr<IoSocket>>> perThread(threads_.size());
  for (IoConnection* c : connections) {
    if (c->IsOpen() && c->pool_ == this) {
      perThread[static_cast<std::size_t>(c->Thread())].push_back(c->socket_);
    }
  }
  for (size_t i = 0; i < perThread.size(); ++i) {
    if (!perThread[i].empty()) {
      PostMany(
          static_cast<int>(i), bytes,
          std::make_shared<const std::vector<std::shared_ptr<IoSocket>>>(std::move(perThread[i])),
          0);
    }
  }
}

void IoThreadPool::SendToGroup(const QByteArray& bytes, const IoSendGroup& group,
                               const IoConnection* except) {
  if (bytes.isEmpty() || finished_) {
    return;
  }
  // Ids start at 1, so 0 matches no socket and leaves nobody out.
  const quint64 left = except && except->pool_ == this ? except->Id() : 0;
  for (int i = 0; i < ThreadCount(); ++i) {
    if (IoCommand::Targets targets = group.On(i)) {
      PostMany(i, bytes, std::move(targets), left);
    }
  }
}

void IoThreadPool::PostMany(int thread, const QByteArray& bytes, IoCommand::Targets targets,
                            quint64 except) {
  IoCommand many;
  many.kind = IoCommand::Kind::SendMany;
  many.bytes = bytes;
  many.targets = std::move(targets);
  many.except = except;
  threads_[static_cast<std::size_t>(thread)]->Post(std::move(many));
}

void IoThreadPool::CloseSocket(IoConnection& c, int graceMs) {
  IoCommand close;
  close.kind = IoCommand::Kind::Close;
  close.id = c.Id();
  close.ms = graceMs;
  threads_[c.Thread()]->Post(std::move(close));
}

void IoThreadPool::AbortSocket(IoConnection& c) {
  IoCommand abort;
  abort.kind = IoCommand::Kind::Abort;
  abort.id = c.Id();
  threads_[c.Thread()]->Post(std::move(abort));
}

void IoThreadPool::Forget(IoConnection& c) {
  // The load falls only if the handle was still listed, so a repeated call cannot count it twice.
  if (handles_.erase(c.Id()) > 0) {
    --load_[c.Thread()];
  }
}

void IoThreadPool::Finish(int waitMs) {
  if (finished_) {
    return;
  }
  finished_ = true;
  // Every thread is told before any is joined, so their delivery times overlap instead of adding
  // up.
  for (auto& thread : threads_) {
    IoCommand finish;
    finish.kind = IoCommand::Kind::Finish;
    finish.ms = waitMs;
    thread->Post(std::move(finish));
  }
  for (auto& thread : threads_) {
    thread->Join();
  }
}

void IoThreadPool::Dispatch(int thread) {
  std::vector<IoEvent> taken = threads_[thread]->TakeEvents();
  for (IoEvent& e : taken) {
    pending_.push_back(std::move(e));
  }
  while (!pending_.empty()) {
    IoEvent e = std::move(pending_.front());
    // Taken off before delivery: a handler that runs a nested event loop re-enters Dispatch, which
    // continues with the next oldest event.
    pending_.pop_front();
    Deliver(e);
  }
}

void IoThreadPool::Deliver(IoEvent& e) {
  if (e.kind == IoEvent::Kind::Received) {
    // The read is off the thread's account whether or not anyone still takes it.
    const qint64 n = e.bytes.size();
    // fetch_sub returns the old value, hence the second subtraction. With two full reads
    // outstanding the thread pauses; delivering one drops the count below kReadAhead. The exchange
    // lets only one side lift the pause, either this one or the reading thread's own recheck.
    if (e.gate->undelivered.fetch_sub(n) - n < IoReadGate::kReadAhead &&
        e.gate->paused.exchange(false)) {
      if (auto it = handles_.find(e.id); it != handles_.end() && !finished_) {
        IoCommand resume;
        resume.kind = IoCommand::Kind::Resume;
        resume.id = e.id;
        threads_[it->second->Thread()]->Post(std::move(resume));
      }
    }
  }
  auto it = handles_.find(e.id);
  if (it == handles_.end() || !it->second->open_) {
    return;  // closed from this side meanwhile: nothing more is emitted
  }
  IoConnection* c = it->second;
  if (e.kind == IoEvent::Kind::Received) {
    emit c->Received(e.bytes);
    return;
  }
  // Cleared before the signals, so their handlers already see the connection closed.
  c->open_ = false;
  if (e.why == IoConnection::Ending::Error) {
    emit c->Failed(e.code);
  }
  emit c->Ended(e.why);
}

}  // namespace tw
