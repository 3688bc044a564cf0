#include "platform/net/IoThread.h"

#include "platform/net/SocketIo.h"

namespace tw {
namespace {

constexpr int kReadyPerWait = 256;
constexpr size_t kCommandsBetweenPolls = 8;
// While finishing, how often a socket whose data is handed over is asked whether the peer
// has taken all of it.
constexpr int kFinishPollMs = 5;

// What a command holds until it is carried out: its bytes once per connection they go to
// (each send is a system call's worth of work) and the ids.
qint64 Weight(const IoCommand& c) {
  const qint64 targets =
      c.kind == IoCommand::Kind::SendMany && c.targets ? qint64(c.targets->size()) : 1;
  return qint64(sizeof(IoCommand)) + targets * (c.bytes.size() + qint64(sizeof(void*)));
}

using Status = SocketIo::Outcome::Status;

// How a failed send or read ends the connection.
IoConnection::Ending EndingOf(const SocketIo::Outcome& o) {
  return o.status == Status::PeerClosed ? IoConnection::Ending::PeerClosed
                                        : IoConnection::Ending::Error;
}

}  // namespace

IoThread::IoThread(std::atomic<qint64>& unsentTotal, qint64 unsentTotalLimit,
                   std::function<void()> wake)
    : unsentTotal_(unsentTotal),
      unsentTotalLimit_(unsentTotalLimit),
      wake_(std::move(wake)),
      loop_(kReadyPerWait) {
  thread_.Start("tw-io", [this] { Run(); });
}

IoThread::~IoThread() {
  if (thread_.Started()) {
    IoCommand finish;
    finish.kind = IoCommand::Kind::Finish;
    Post(std::move(finish));
    thread_.Join();
  }
}

void IoThread::Post(IoCommand command) {
  const qint64 weight = Weight(command);
  bool wasEmpty;
  {
    std::unique_lock lock(mutex_);
    if (pending_.load() > pendingLimit_) {
      caughtUp_.wait_for(lock, std::chrono::milliseconds(kPendingWaitMs),
                         [this] { return pending_.load() <= pendingLimit_ / 2; });
    }
    pending_ += weight;
    wasEmpty = commands_.empty();
    commands_.push_back(std::move(command));
  }
  if (wasEmpty) {
    loop_.Wake();
  }
}

std::vector<IoEvent> IoThread::TakeEvents() {
  std::vector<IoEvent> taken;
  std::lock_guard lock(mutex_);
  taken.swap(events_);
  return taken;
}

void IoThread::Join() {
  thread_.Join();
}

void IoThread::Emit(IoEvent event) {
  bool wasEmpty;
  {
    std::lock_guard lock(mutex_);
    wasEmpty = events_.empty();
    events_.push_back(std::move(event));
  }
  if (wasEmpty) {
    wake_();
  }
}

void IoThread::Run() {
  for (;;) {
    PollReady(WaitMs(), true);
    RunCommands();
    CheckDeadlines();
    if (finishing_ && (sockets_.empty() || Clock::now() >= finishBy_)) {
      break;
    }
  }
  // Whatever could not be delivered in time goes with its socket.
  while (!sockets_.empty()) {
    Remove(sockets_.begin()->first);
  }
}

void IoThread::RunCommands() {
  std::vector<IoCommand> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(commands_);
  }
  for (size_t i = 0; i < batch.size(); ++i) {
    const qint64 weight = Weight(batch[i]);
    Carry(batch[i]);
    // A Post waits only above the limit, so the fall through half of it is what wakes it.
    const qint64 before = pending_.fetch_sub(weight);
    if (before > pendingLimit_ / 2 && before - weight <= pendingLimit_ / 2) {
      std::lock_guard lock(mutex_);
      caughtUp_.notify_all();
    }
    // A long batch of messages to all would hold back what the peers send meanwhile: their
    // reads are taken between the commands.
    if (i % kCommandsBetweenPolls == kCommandsBetweenPolls - 1) {
      PollReady(0, false);
    }
  }
}

void IoThread::PollReady(int waitMs, bool takeWake) {
  for (const EpollLoop::Ready& ready : loop_.Wait(waitMs, takeWake)) {
    OnReady(ready.tag, ready.events);
  }
}

void IoThread::Carry(IoCommand& c) {
  using Kind = IoCommand::Kind;
  if (c.kind == Kind::Add) {
    if (!c.socket) {
      return;
    }
    Socket& added = *c.socket;
    sockets_.emplace(added.id, std::move(c.socket));
    if (finishing_) {
      BeginClose(added, finishBy_);
    } else {
      Watch(added);
    }
    return;
  }
  if (c.kind == Kind::Finish) {
    finishing_ = true;
    finishBy_ = Clock::now() + std::chrono::milliseconds(c.ms);
    std::vector<quint64> ids;
    for (const auto& [id, s] : sockets_) {
      ids.push_back(id);
    }
    for (quint64 id : ids) {
      if (auto it = sockets_.find(id); it != sockets_.end()) {
        BeginClose(*it->second, finishBy_);
      }
    }
    return;
  }
  if (c.kind == Kind::SendMany) {
    if (!c.targets) {
      return;
    }
    // Straight through the pointers: a message to a thousand players is a thousand sends,
    // not a thousand look-ups besides.
    for (const std::shared_ptr<Socket>& s : *c.targets) {
      if (!s->gone && !s->closing && s->id != c.except) {
        Write(*s, c.bytes);
      }
    }
    return;
  }
  auto it = sockets_.find(c.id);
  if (it == sockets_.end()) {
    return;  // ended on this thread before the command came
  }
  Socket& s = *it->second;
  switch (c.kind) {
    case Kind::Send:
      if (!s.closing) {
        Write(s, c.bytes);
      }
      break;
    case Kind::Close:
      BeginClose(s, Clock::now() + std::chrono::milliseconds(c.ms));
      break;
    case Kind::Abort:
      Remove(s.id);
      break;
    case Kind::Resume:
      s.gate->paused = false;
      s.paused = false;
      Watch(s);
      break;
    default:
      break;
  }
}

void IoThread::OnReady(quint64 id, quint32 events) {
  auto it = sockets_.find(id);
  if (it == sockets_.end()) {
    return;
  }
  Socket& s = *it->second;
  if (events & EpollLoop::kWritable) {
    const SocketIo::Outcome flushed = Flush(s);
    if (!flushed.Moved()) {
      if (s.closing) {
        Remove(id);
      } else {
        End(s, EndingOf(flushed), flushed.code);
      }
      return;
    }
    if (s.closing) {
      ShutDownWhenFlushed(s);
      if (sockets_.find(id) == sockets_.end()) {
        return;
      }
    }
    Watch(s);
  }
  if (events & (EpollLoop::kReadable | EpollLoop::kHangUp | EpollLoop::kError)) {
    if (s.paused) {
      Watch(s);  // a hang-up while held back waits for the main thread too
      return;
    }
    Read(s);
  }
}

void IoThread::Read(Socket& s) {
  // One buffer for every connection of the thread: a read is copied out at its own size.
  thread_local char buffer[IoConnection::kReceiveLimit];
  const SocketIo::Outcome got = SocketIo::Receive(s.fd, buffer, sizeof buffer);
  if (got.status == Status::WouldBlock) {
    return;
  }
  if (s.closing) {
    // What the peer still sends is read and dropped; its close ends ours.
    if (!got.Moved()) {
      Remove(s.id);
    }
    return;
  }
  const qint64 n = got.bytes;
  if (got.Moved()) {
    IoEvent e;
    e.kind = IoEvent::Kind::Received;
    e.id = s.id;
    e.bytes = QByteArray(buffer, n);
    e.gate = s.gate;
    if ((s.gate->undelivered += n) >= IoReadGate::kReadAhead) {
      // The main thread lets it go on once it has caught up (IoCommand Resume); had it caught
      // up already between the two steps, reading goes on at once.
      s.gate->paused = true;
      s.paused = true;
      if (s.gate->undelivered < IoReadGate::kReadAhead && s.gate->paused.exchange(false)) {
        s.paused = false;
      }
      Watch(s);
    }
    Emit(std::move(e));
  } else {
    End(s, EndingOf(got), got.code);
  }
}

void IoThread::Write(Socket& s, const QByteArray& bytes) {
  if (bytes.isEmpty()) {
    return;
  }
  qsizetype sent = 0;
  if (s.queue.empty()) {
    const SocketIo::Outcome out = SocketIo::Send(s.fd, bytes);
    if (out.status == Status::PeerClosed || out.status == Status::Error) {
      End(s, EndingOf(out), out.code);
      return;
    }
    sent = out.bytes;
    if (sent == bytes.size()) {
      return;
    }
  }
  // The kernel holds enough for now: the message waits whole (or its rest does) behind those
  // before it.
  s.queue.push_back(bytes);
  s.queued += bytes.size();
  if (s.queue.size() == 1) {
    s.head = sent;
  }
  const qint64 added = bytes.size() - sent;
  const qint64 before = unsentTotal_.fetch_add(added);
  // A peer is too slow when what waited before this message passes its bound, or the bound
  // of all together: dropped, never waited for. One message of its own (the contact list of
  // many listeners) is always taken.
  if (s.Unsent() - added > s.backlogLimit || before > unsentTotalLimit_) {
    End(s, IoConnection::Ending::SlowReader, 0);
    return;
  }
  Watch(s);
}

SocketIo::Outcome IoThread::Flush(Socket& s) {
  while (!s.queue.empty()) {
    const QByteArray& front = s.queue.constFirst();
    const SocketIo::Outcome out = SocketIo::Send(s.fd, QByteArrayView(front).sliced(s.head));
    if (out.status == Status::WouldBlock) {
      return {};  // the rest waits for the next readiness
    }
    if (!out.Moved()) {
      return out;
    }
    const qint64 n = out.bytes;
    s.head += n;
    unsentTotal_ -= n;
    if (s.head < front.size()) {
      continue;  // the kernel took part of it; the rest goes in the next send
    }
    s.queued -= front.size();
    s.head = 0;
    s.queue.pop_front();
  }
  DropQueue(s);  // gives the memory back
  return {};
}

void IoThread::DropQueue(Socket& s) {
  unsentTotal_ -= s.Unsent();
  s.queue = QList<QByteArray>();
  s.queued = 0;
  s.head = 0;
}

void IoThread::BeginClose(Socket& s, Clock::time_point deadline) {
  if (s.closing) {
    s.deadline = std::min(s.deadline, deadline);
    return;
  }
  s.closing = true;
  s.deadline = deadline;
  closing_.insert(s.id);
  // Reads go on (and are dropped) so the peer's close is seen.
  s.paused = false;
  ShutDownWhenFlushed(s);
  if (sockets_.count(s.id)) {
    Watch(s);
  }
}

void IoThread::ShutDownWhenFlushed(Socket& s) {
  if (!s.queue.empty() || s.shutDown) {
    return;
  }
  s.shutDown = true;
  // The peer sees the end of our data and closes its side; its close ends ours.
  if (!SocketIo::ShutDownSending(s.fd)) {
    Remove(s.id);
  }
}

void IoThread::Watch(Socket& s) {
  quint32 want = 0;
  if (!s.paused) {
    want |= EpollLoop::kReadable;
  }
  if (!s.queue.empty()) {
    want |= EpollLoop::kWritable;
  }
  if (want == s.watched) {
    return;
  }
  if (want == 0) {
    // Not even a hang-up may wake the thread while reads are held back.
    loop_.Remove(s.fd);
  } else if (s.watched == 0) {
    loop_.Add(s.fd, s.id, want);
  } else {
    loop_.Modify(s.fd, s.id, want);
  }
  s.watched = want;
}

void IoThread::End(Socket& s, IoConnection::Ending why, int code) {
  IoEvent e;
  e.kind = IoEvent::Kind::Ended;
  e.id = s.id;
  e.why = why;
  e.code = code;
  Remove(s.id);
  Emit(std::move(e));
}

void IoThread::Remove(quint64 id) {
  auto it = sockets_.find(id);
  if (it == sockets_.end()) {
    return;
  }
  Socket& s = *it->second;
  DropQueue(s);
  SocketIo::Close(s.fd);  // also leaves the epoll set
  s.fd = -1;
  s.gone = true;
  closing_.erase(id);
  sockets_.erase(it);
}

int IoThread::WaitMs() const {
  bool any = false;
  Clock::time_point next{};
  for (quint64 id : closing_) {
    const Socket& s = *sockets_.at(id);
    if (!any || s.deadline < next) {
      next = s.deadline;
      any = true;
    }
  }
  if (finishing_) {
    return kFinishPollMs;
  }
  if (!any) {
    return -1;
  }
  return EpollLoop::MsUntil(next);
}

void IoThread::CheckDeadlines() {
  const Clock::time_point now = Clock::now();
  std::vector<quint64> done;
  for (quint64 id : closing_) {
    const Socket* s = sockets_.at(id).get();
    // At the end, a socket is done once the peer has acknowledged all of it: closing it
    // then loses nothing, whether or not the peer closes its side.
    const bool delivered = finishing_ && s->shutDown && SocketIo::KernelUnsent(s->fd) == 0;
    if (now >= s->deadline || delivered) {
      done.push_back(id);
    }
  }
  for (quint64 id : done) {
    Remove(id);
  }
}

}  // namespace tw
