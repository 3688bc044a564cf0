/*
 * Runs one listener thread: other threads only put messages in its mailbox and wake its loop, and
 * everything that touches a client happens inside Run(). Each pass takes the mail, handles socket
 * events, serves the writer's queue, sweeps time-outs when due and finally buries the dead.
 * Closing a client only marks it and notes it in returning_; the object stays in clients_ until
 * BuryDead(), so loops and later events within the pass can still refer to it. Start() must come
 * before the mail is of any use, and Stop() ends the loop, which closes every client and gives it
 * back before the join returns.
 */
#include "stream/StreamShard.h"

#include <QDebug>
#include <chrono>
#include <utility>

#include "platform/net/SocketIo.h"
#include "stream/ListenerFeed.h"
#include "stream/StreamServerWorker.h"

namespace tw {

namespace {

// Lingering clients' and starved listeners' time-outs are checked this often while the
// thread holds any client.
constexpr int kSweepIntervalMs = 500;

// The threads' names for the system (top, perf), one per place among the listener threads.
constexpr const char* kThreadNames[] = {
    "tw-stream-1",  "tw-stream-2",  "tw-stream-3",  "tw-stream-4",  "tw-stream-5",  "tw-stream-6",
    "tw-stream-7",  "tw-stream-8",  "tw-stream-9",  "tw-stream-10", "tw-stream-11", "tw-stream-12",
    "tw-stream-13", "tw-stream-14", "tw-stream-15", "tw-stream-16"};

}  // namespace

// The limit follows the name table: 16 names, so 16 threads.
int StreamShard::MaxThreads() {
  return int(std::size(kThreadNames));
}

StreamShard::StreamShard(int index, ShardReturns& returns, std::atomic<quint64>& slowDropped)
    : index_(index), returns_(returns), slowDropped_(slowDropped), writer_(*this) {}

// Joins the thread before the members it uses are destroyed.
StreamShard::~StreamShard() {
  Stop();
}

bool StreamShard::Start() {
  if (!loop_.IsValid()) {
    return false;
  }
  // Cleared before the thread exists; a stop left from an earlier run would otherwise end the new
  // loop at once.
  stop_.store(false, std::memory_order_release);
  thread_.Start(kThreadNames[index_ % MaxThreads()], [this] { Run(); });
  return true;
}

void StreamShard::Stop() {
  if (!thread_.Started()) {
    return;
  }
  // The flag is set before the wake, because a thread without clients waits with no time-out and
  // looks at the flag only once woken.
  stop_.store(true, std::memory_order_release);
  loop_.Wake();
  thread_.Join();
}

void StreamShard::Post(Message message) {
  bool wake;
  {
    const std::lock_guard lock(mailMutex_);
    // Only the message that finds the box empty wakes the loop. TakeMail() empties the whole box
    // in one go, so three messages posted before it runs cost one wake-up.
    wake = mail_.empty();
    mail_.push_back(std::move(message));
  }
  if (wake) {
    loop_.Wake();
  }
}

void StreamShard::Take(std::unique_ptr<StreamClient> c, FeedSnapshots feeds) {
  Message m;
  m.kind = Message::Kind::Take;
  m.client = std::move(c);
  m.feeds = std::move(feeds);
  Post(std::move(m));
}

void StreamShard::Offer(FeedSnapshots feeds) {
  Message m;
  m.kind = Message::Kind::Offer;
  m.feeds = std::move(feeds);
  Post(std::move(m));
}

void StreamShard::CloseListeners() {
  Message m;
  m.kind = Message::Kind::CloseListeners;
  Post(std::move(m));
}

void StreamShard::Run() {
  auto nextSweep = Clock::now() + std::chrono::milliseconds(kSweepIntervalMs);
  while (!stop_.load(std::memory_order_acquire)) {
    // Clients still queued in the writer mean no waiting (0), otherwise any client means waiting
    // until the next sweep, and no client means waiting for a wake-up (-1).
    int timeoutMs = -1;
    if (writer_.HasReady()) {
      timeoutMs = 0;
    } else if (!clients_.empty()) {
      timeoutMs = EpollLoop::MsUntil(nextSweep, kSweepIntervalMs);
    }
    const auto ready = loop_.Wait(timeoutMs);
    if (loop_.Failed()) {
      qCWarning(lcStreamServer) << "listener thread" << index_ + 1 << "failed: epoll_wait";
      // Leaves by the same path as a stop, so the clients are still closed and given back.
      break;
    }
    if (loop_.Woken()) {
      TakeMail();
    }
    for (const EpollLoop::Ready& r : ready) {
      OnClientEvent(r.tag, r.events);
    }
    writer_.ServeReady();
    if (Clock::now() >= nextSweep) {
      Sweep();
      nextSweep = Clock::now() + std::chrono::milliseconds(kSweepIntervalMs);
    }
    BuryDead();
  }
  TakeMail();  // clients handed over while the thread stopped go with the others
  // Close() does not erase from clients_, so this walk stays valid.
  for (auto& [id, c] : clients_) {
    Close(*c, "server stopped");
  }
  writer_.ForgetAll();
  BuryDead();
}

void StreamShard::TakeMail() {
  std::vector<Message> mail;
  {
    const std::lock_guard lock(mailMutex_);
    // Swapped out so that the lock is not held during socket writes; a posting thread waits for no
    // more than the swap.
    mail.swap(mail_);
  }
  for (Message& m : mail) {
    switch (m.kind) {
      case Message::Kind::Take: {
        writer_.SetFeeds(std::move(m.feeds));
        // The reference stays good after the move below, which passes on ownership but leaves the
        // object where it is.
        StreamClient& c = *m.client;
        clients_.emplace(c.id, std::move(m.client));
        c.listIndex = listening_.size();
        listening_.push_back(&c);
        // Registered only after the client is in both containers, so that a failure can go through
        // the ordinary Close() and be counted off.
        if (!loop_.Add(c.fd, c.id,
                       EpollLoop::kReadable | EpollLoop::kWritable | EpollLoop::kPeerShutdown |
                           EpollLoop::kEdge)) {
          Close(c, "epoll_ctl");
          break;
        }
        writer_.Flush(c);  // the answer and the burst at once
        break;
      }
      case Message::Kind::Offer:
        writer_.SetFeeds(std::move(m.feeds));
        DropLaggards();
        FlushAll();
        break;
      case Message::Kind::CloseListeners:
        // Clients that have already stopped listening are not in this list and go on lingering.
        for (std::size_t i = listening_.size(); i-- > 0;) {
          Close(*listening_[i], "new session");
        }
        break;
    }
  }
}

void StreamShard::OnClientEvent(quint64 id, quint32 events) {
  const auto it = clients_.find(id);
  // A client closed earlier in this pass, by the mail for instance, may still have an event
  // waiting here.
  if (it == clients_.end() || it->second->dead) {
    return;
  }
  StreamClient& c = *it->second;
  if (events & EpollLoop::kError) {
    Close(c, "socket error");
    return;
  }
  // A TLS handshake waiting to write moves on when the socket turns writable, even though the
  // client has sent nothing.
  const bool handshakeMayGoOn = c.tls && c.tls->WantsWrite() && (events & EpollLoop::kWritable);
  if ((events & (EpollLoop::kReadable | EpollLoop::kHangUp)) || handshakeMayGoOn) {
    writer_.DiscardInput(c);
    if (c.dead) {
      return;
    }
  }
  if (events & EpollLoop::kWritable) {
    // Remembered because an edge-triggered loop does not repeat the event; FlushAll() relies on it
    // at the next offer.
    c.writable = true;
    if (c.state == StreamClient::State::Sending && !c.queued) {
      writer_.Flush(c);
    }
  }
}

void StreamShard::DropLaggards() {
  // From the back: closing a listener moves the last one into its place, already seen.
  for (std::size_t i = listening_.size(); i-- > 0;) {
    StreamClient& c = *listening_[i];
    const FeedSnapshot* feed = writer_.SnapshotOf(c);
    if (feed && !feed->offered) {
      Close(c, "format switched off");
    } else if (feed && feed->ring.IsLagging(c.at)) {
      slowDropped_.fetch_add(1, std::memory_order_relaxed);
      const auto now = Clock::now();
      if (slowListeners_.Note(now)) {
        qCWarning(lcStreamServer).noquote()
            << "listener" << c.address << "dropped: more than" << feed->ring.LagCapBytes()
            << "bytes behind (listeners dropped as too slow in the last minute on thread"
            << index_ + 1 << ":" << slowListeners_.Take(now) << ")";
      }
      Close(c, "too slow");
    }
  }
}

void StreamShard::FlushAll() {
  // From the back, as DropLaggards: a listener whose write fails or ends leaves the list.
  for (std::size_t i = listening_.size(); i-- > 0;) {
    StreamClient& c = *listening_[i];
    // A queued client gets its turn in ServeReady(), and one that is not writable is flushed by
    // its next writable event.
    if (c.writable && !c.queued) {
      writer_.Flush(c);
    }
  }
}

void StreamShard::Sweep() {
  const auto now = Clock::now();
  for (auto& [id, cp] : clients_) {
    StreamClient& c = *cp;
    if (c.dead) {
      continue;
    }
    if (c.state == StreamClient::State::Lingering) {
      if (now >= c.deadline) {
        Close(c, "linger time-out");
      }
    } else if (const FeedSnapshot* feed = writer_.SnapshotOf(c);
               feed && feed->Starved(c.deadline, now)) {
      Close(c, "no frames from the encoder");
    }
  }
}

// Removes in constant time by moving the last entry into the gap: with A, B, C, D, releasing B
// (index 1) puts D at 1 and sets its listIndex to 1. The listener flag makes a second call do
// nothing.
void StreamShard::ReleaseListener(StreamClient& c) {
  if (!c.listener) {
    return;
  }
  c.listener = false;
  StreamClient* last = listening_.back();
  listening_[c.listIndex] = last;
  last->listIndex = c.listIndex;
  listening_.pop_back();
  ShardReturns::Item item;
  item.id = c.id;
  item.address = c.address;
  item.feed = c.feed;
  item.shard = index_;
  item.listener = true;
  returning_.push_back(std::move(item));
}

// A client that was still listening gives back two items, first the listener's departure, then the
// closed connection; one released earlier gives only the second.
void StreamShard::Close(StreamClient& c, const char* why) {
  if (c.dead) {
    return;
  }
  qCDebug(lcStreamServer) << "client" << c.address << "closed:" << why;
  ReleaseListener(c);
  c.tls.reset();          // the session first: it never closes the descriptor itself
  SocketIo::Close(c.fd);  // also takes it out of the loop
  c.fd = -1;
  c.dead = true;
  dead_.push_back(c.id);
  ShardReturns::Item item;
  item.id = c.id;
  item.key = c.key;
  item.shard = index_;
  item.closed = true;
  returning_.push_back(std::move(item));
}

void StreamShard::BuryDead() {
  if (!dead_.empty()) {
    // The writer forgets the dead while their objects still exist; erasing first would destroy
    // them under it.
    writer_.ForgetDead();
    for (const quint64 id : dead_) {
      clients_.erase(id);
    }
    dead_.clear();
  }
  // Outside the condition, since a listener can stop listening without its connection having
  // closed.
  returns_.Give(returning_);
}

}  // namespace tw
