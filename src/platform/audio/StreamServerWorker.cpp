#include "platform/audio/StreamServerWorker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/audio/MmshFraming.h"
#include "platform/audio/StreamServerInbox.h"

namespace tw {

// Per-client debug lines are off unless asked for: at thousands of listeners they would cost
// more than serving.
Q_LOGGING_CATEGORY(lcStreamServer, "tw.audio.streamserver", QtInfoMsg)

namespace {

using namespace std::chrono_literals;

// The text the station shows when the output fails while streaming.
constexpr char kOutputError[] = "Windows Media output error.";

// epoll tags of the three non-client descriptors; client ids count up from 1 and never reach
// these.
constexpr quint64 kListenTag = ~quint64(0);
constexpr quint64 kInboxTag = ~quint64(0) - 1;
constexpr quint64 kStopTag = ~quint64(0) - 2;

// A new listener first gets up to this much of the most recent packets, so a player fills its
// buffer (3.1 s of preroll in the encoder's header) in a moment instead of waiting for it live:
// about 4 s at 128 kbit/s, the same burst a common relay sends by default.
constexpr qint64 kBurstBytes = 64 * 1024;
// How far behind the newest byte a listener may fall (beyond the burst) before it is dropped:
// 10 s of the stream's own rate. Long enough for a listener on a poor line to ride out a stall,
// short enough that a dead or stopped reader is let go soon and that the shared ring stays
// small (about 200 KiB at 128 kbit/s).
constexpr qint64 kMaxLagSeconds = 10;
// The floor of that cap, for very low bitrates.
constexpr qint64 kMinLagBytes = 128 * 1024;
// Kernel send buffer asked for each client (the kernel doubles it): 4 s of 128 kbit/s. A larger
// buffer would only hide a slow client from the lag cap and cost kernel memory: 10,000
// autotuned buffers could take gigabytes.
constexpr int kSocketSendBufferBytes = 32 * 1024;
// The most one client gets per pass of the loop, and in how many pieces; then the next client
// is served. 64 KiB is a whole burst, so a new listener is usually done in one pass.
constexpr qint64 kMaxWriteBytesPerPass = 64 * 1024;
constexpr int kMaxIov = 32;
// New connections taken per readiness of the listening socket, so a flood of connects cannot
// starve the listeners already playing.
constexpr int kAcceptPerPass = 256;
// Connections allowed beyond the listener limit: requests still being read, header requests,
// refusals being sent. Keeps the descriptor count bounded under a connect flood.
constexpr int kExtraConnections = 1024;
// A client must finish its request within this time (players send it at once).
constexpr auto kRequestTimeout = 10s;
// After the last byte of a finished response, how long we wait for the client to close before
// closing ourselves (closing with its bytes unread would reset the connection and could cut
// the response short).
constexpr auto kLingerTimeout = 3s;
// How often request and linger time-outs are checked.
constexpr int kSweepIntervalMs = 500;
// New packets are written out to the listeners at most this often. Players buffer seconds
// (3.1 s of preroll in the encoder's header), so holding half a second costs nothing audible,
// and writing each listener two or three packets at once instead of one halves the system
// calls, which are nearly all of a fan-out's CPU time.
constexpr auto kFlushInterval = 500ms;
constexpr int kMaxEvents = 512;

QString DottedAddress(const sockaddr_storage& addr) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto& a4 = reinterpret_cast<const sockaddr_in&>(addr);
    ::inet_ntop(AF_INET, &a4.sin_addr, text, sizeof text);
  } else if (addr.ss_family == AF_INET6) {
    const auto& a6 = reinterpret_cast<const sockaddr_in6&>(addr);
    if (IN6_IS_ADDR_V4MAPPED(&a6.sin6_addr)) {
      // An IPv4 listener on the dual-stack socket: shown as the dotted address it is.
      ::inet_ntop(AF_INET, &a6.sin6_addr.s6_addr[12], text, sizeof text);
    } else {
      ::inet_ntop(AF_INET6, &a6.sin6_addr, text, sizeof text);
    }
  }
  return QString::fromLatin1(text);
}

}  // namespace

QByteArrayView StreamServerWorker::Chunk::View(bool plain) const {
  if (!plain) {
    return QByteArrayView(framed);
  }
  if (end) {
    return {};
  }
  return QByteArrayView(framed).sliced(MmshFraming::kPrefixBytes);
}

StreamServerWorker::StreamServerWorker(StreamServerInbox& inbox, Callbacks callbacks)
    : inbox_(inbox),
      callbacks_(std::move(callbacks)),
      stopFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

StreamServerWorker::~StreamServerWorker() {
  if (stopFd_ >= 0) {
    ::close(stopFd_);
  }
}

void StreamServerWorker::RequestStop() {
  stopRequested_.store(true, std::memory_order_release);
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(stopFd_, &one, sizeof one);
}

void StreamServerWorker::PrepareRun() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t got = ::read(stopFd_, &count, sizeof count);
  stopRequested_.store(false, std::memory_order_release);
}

void StreamServerWorker::Run(int listenFd, int maxListeners) {
  maxListeners_ = maxListeners;
  failed_ = false;
  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (epollFd_ < 0 || stopFd_ < 0 || inbox_.WakeFd() < 0) {
    Fail("epoll_create1/eventfd");
    if (epollFd_ >= 0) {
      ::close(epollFd_);
      epollFd_ = -1;
    }
    return;
  }
  for (const auto& [fd, tag] :
       {std::pair{listenFd, kListenTag}, std::pair{inbox_.WakeFd(), kInboxTag},
        std::pair{stopFd_, kStopTag}}) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = tag;
    if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) < 0) {
      Fail("epoll_ctl");
    }
  }
  // Kept open so that when descriptors run out a pending connection can still be accepted and
  // closed, instead of the listening socket staying readable forever.
  spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

  ProcessInbox();  // session calls that came while no thread ran
  auto nextSweep = Clock::now() + std::chrono::milliseconds(kSweepIntervalMs);
  epoll_event events[kMaxEvents];
  while (!failed_ && !stopRequested_.load(std::memory_order_acquire)) {
    int timeoutMs = kSweepIntervalMs;
    if (!ready_.empty()) {
      timeoutMs = 0;
    } else if (flushPending_) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextFlush_ - Clock::now());
      timeoutMs = int(std::clamp<qint64>(wait.count(), 0, kSweepIntervalMs));
    }
    const int n = ::epoll_wait(epollFd_, events, kMaxEvents, timeoutMs);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      Fail("epoll_wait");
      break;
    }
    for (int i = 0; i < n && !failed_; ++i) {
      const quint64 tag = events[i].data.u64;
      if (tag == kListenTag) {
        if (!Accept(listenFd)) {
          Fail("accept");
        }
      } else if (tag == kInboxTag) {
        ProcessInbox();
      } else if (tag == kStopTag) {
        stopRequested_.store(true, std::memory_order_release);
      } else {
        OnClientEvent(tag, events[i].events);
      }
    }
    if (flushPending_ && Clock::now() >= nextFlush_) {
      flushPending_ = false;
      nextFlush_ = Clock::now() + kFlushInterval;
      FlushAll();
    }
    ServeReady();
    if (Clock::now() >= nextSweep) {
      Sweep();
      nextSweep = Clock::now() + std::chrono::milliseconds(kSweepIntervalMs);
    }
    BuryDead();
  }

  CloseAll();
  BuryDead();
  ::close(epollFd_);
  epollFd_ = -1;
  if (spareFd_ >= 0) {
    ::close(spareFd_);
    spareFd_ = -1;
  }
  if (slowDropped_ > 0) {
    qCInfo(lcStreamServer) << "listeners dropped as too slow in this run:" << slowDropped_;
    slowDropped_ = 0;
  }
}

void StreamServerWorker::Fail(const char* what) {
  qCWarning(lcStreamServer) << "stream server failed:" << what << std::strerror(errno);
  failed_ = true;
  if (callbacks_.failed) {
    callbacks_.failed(QString::fromLatin1(kOutputError));
  }
}

// ---- the session, fed by the encoder through the inbox --------------------------------------

void StreamServerWorker::ProcessInbox(bool drainWake) {
  if (drainWake) {
    inbox_.DrainWake();
  }
  StreamServerInbox::Item item;
  bool packets = false;
  while (inbox_.Pop(item)) {
    switch (item.kind) {
      case StreamServerInbox::Item::Kind::Start:
        OnSessionStart(item.bytes, item.packetSize, item.bitsPerSecond);
        break;
      case StreamServerInbox::Item::Kind::Packet:
        OnPacket(item.bytes);
        packets = true;
        break;
      case StreamServerInbox::Item::Kind::End:
        OnSessionEnd();
        packets = true;
        break;
    }
  }
  if (packets && epollFd_ >= 0) {
    DropLaggards();
    TrimRing();
    flushPending_ = true;  // written out by the loop, at most every kFlushInterval
  }
}

void StreamServerWorker::OnSessionStart(const QByteArray& header, int packetSize,
                                        int bitsPerSecond) {
  if (sessionOpen_) {
    OnSessionEnd();
  }
  // Clients still finishing the previous session would now read another session's packets.
  for (auto& [id, c] : clients_) {
    if (c->streams && !c->dead) {
      Close(*c, "new session");
    }
  }
  baseSeq_ += quint64(ring_.size());
  ring_.clear();
  appendedBytes_ = 0;
  nextLocationId_ = 0;
  if (header.size() < 30 || header.size() > MmshFraming::kMaxPayloadBytes || packetSize <= 0 ||
      packetSize > MmshFraming::kMaxPayloadBytes) {
    qCWarning(lcStreamServer) << "session refused: header of" << header.size()
                              << "bytes, packet size" << packetSize;
    sessionOpen_ = false;
    if (callbacks_.failed) {
      callbacks_.failed(QString::fromLatin1(kOutputError));
    }
    return;
  }
  sessionOpen_ = true;
  header_ = header;
  headerChunk_ = MmshFraming::HeaderChunk(header);
  packetSize_ = packetSize;
  lagCapBytes_ = std::max(kMinLagBytes, kBurstBytes + qint64(bitsPerSecond) / 8 * kMaxLagSeconds);
  qCDebug(lcStreamServer) << "session: header" << header.size() << "bytes, packets of" << packetSize
                          << "bytes," << bitsPerSecond << "bit/s";
}

void StreamServerWorker::OnPacket(const QByteArray& packet) {
  if (!sessionOpen_) {
    return;  // no header to go with it: no listener could use it
  }
  if (packet.size() > packetSize_) {
    qCWarning(lcStreamServer) << "packet of" << packet.size() << "bytes dropped, the session's"
                              << "packet size is" << packetSize_;
    return;
  }
  QByteArray fixed = packet;
  if (fixed.size() < packetSize_) {
    // Bare ASF readers step by the fixed packet size; MMSH players pad short payloads the same
    // way themselves.
    fixed.append(packetSize_ - fixed.size(), '\0');
  }
  Chunk chunk;
  chunk.framed = MmshFraming::DataChunk(fixed, nextLocationId_++);
  Append(std::move(chunk));
}

void StreamServerWorker::OnSessionEnd() {
  if (!sessionOpen_) {
    return;
  }
  sessionOpen_ = false;
  Chunk chunk;
  chunk.framed = MmshFraming::EndChunk();
  chunk.end = true;
  Append(std::move(chunk));
}

void StreamServerWorker::Append(Chunk chunk) {
  chunk.startByte = appendedBytes_;
  appendedBytes_ += chunk.framed.size();
  ring_.push_back(std::move(chunk));
}

void StreamServerWorker::DropLaggards() {
  const quint64 end = EndSeq();
  for (auto& [id, cp] : clients_) {
    Client& c = *cp;
    if (c.dead || !c.streams) {
      continue;
    }
    bool tooFar = c.nextSeq < baseSeq_;
    if (!tooFar && c.nextSeq < end) {
      tooFar = appendedBytes_ - (ChunkAt(c.nextSeq).startByte + c.chunkSent) > lagCapBytes_;
    }
    if (tooFar) {
      ++slowDropped_;
      qCWarning(lcStreamServer) << "listener" << c.address << "dropped: more than" << lagCapBytes_
                                << "bytes behind";
      Close(c, "too slow");
    }
  }
}

void StreamServerWorker::TrimRing() {
  // Every client still placed in the front chunk is more than the cap behind and already gone.
  while (!ring_.empty() &&
         appendedBytes_ - (ring_.front().startByte + ring_.front().framed.size()) > lagCapBytes_) {
    ring_.pop_front();
    ++baseSeq_;
  }
}

void StreamServerWorker::FlushAll() {
  for (auto& [id, cp] : clients_) {
    Client& c = *cp;
    if (!c.dead && c.streams && c.state == State::Sending && c.writable && !c.queued) {
      Flush(c);
    }
  }
}

quint64 StreamServerWorker::BurstStart() const {
  quint64 seq = EndSeq();
  qint64 bytes = 0;
  while (seq > baseSeq_) {
    const Chunk& previous = ChunkAt(seq - 1);
    if (previous.end || bytes + previous.framed.size() > kBurstBytes) {
      break;
    }
    bytes += previous.framed.size();
    --seq;
  }
  return seq;
}

// ---- clients --------------------------------------------------------------------------------

bool StreamServerWorker::Accept(int listenFd) {
  for (int i = 0; i < kAcceptPerPass; ++i) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const int fd =
        ::accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      switch (errno) {
        case EAGAIN:
#if EAGAIN != EWOULDBLOCK
        case EWOULDBLOCK:
#endif
          return true;
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
        case EPERM:
          continue;  // this one connection failed; the socket is fine
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
          qCWarning(lcStreamServer) << "out of descriptors or memory: a connection is refused";
          if (spareFd_ >= 0) {
            ::close(spareFd_);
            const int shed = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (shed >= 0) {
              ::close(shed);
            }
            spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
          }
          return true;
        default:
          return false;
      }
    }
    if (int(clients_.size()) >= maxListeners_ + kExtraConnections) {
      ::close(fd);
      continue;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketSendBufferBytes, sizeof kSocketSendBufferBytes);
    auto c = std::make_unique<Client>();
    c->id = nextClientId_++;
    c->fd = fd;
    c->address = DottedAddress(addr);
    c->deadline = Clock::now() + kRequestTimeout;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    ev.data.u64 = c->id;
    if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) < 0) {
      ::close(fd);
      continue;
    }
    clients_.emplace(c->id, std::move(c));
  }
  return true;
}

void StreamServerWorker::OnClientEvent(quint64 id, quint32 events) {
  const auto it = clients_.find(id);
  if (it == clients_.end() || it->second->dead) {
    return;
  }
  Client& c = *it->second;
  if (events & EPOLLERR) {
    Close(c, "socket error");
    return;
  }
  if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) {
    if (c.state == State::Reading) {
      ReadRequest(c);
    } else {
      DiscardInput(c);
    }
    if (c.dead) {
      return;
    }
  }
  if (events & EPOLLOUT) {
    c.writable = true;
    if (c.state == State::Sending && !c.queued) {
      Flush(c);
    }
  }
}

void StreamServerWorker::ReadRequest(Client& c) {
  char buffer[4096];
  while (c.head.size() < MmshRequest::kMaxHeadBytes) {
    const qsizetype room =
        std::min<qsizetype>(sizeof buffer, MmshRequest::kMaxHeadBytes - c.head.size());
    const ssize_t got = ::recv(c.fd, buffer, std::size_t(room), 0);
    if (got > 0) {
      c.head.append(buffer, got);
      // A first byte that cannot start an HTTP request (the MMS-over-TCP probe starts with
      // 0x01) is answered by closing at once, so the player moves on to HTTP.
      if (MmshRequest::Classify(c.head) == MmshRequest::Kind::Reject) {
        break;
      }
      continue;
    }
    if (got == 0) {
      Close(c, "closed before its request");
      return;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      break;
    }
    Close(c, "read error");
    return;
  }
  const MmshRequest::Kind kind = MmshRequest::Classify(c.head);
  switch (kind) {
    case MmshRequest::Kind::Incomplete:
      return;
    case MmshRequest::Kind::Reject:
      Close(c, "not a stream request");
      return;
    default:
      Admit(c, kind);
  }
}

void StreamServerWorker::DiscardInput(Client& c) {
  char buffer[4096];
  // Bounded per event: a client that keeps sending gets a new edge with its next bytes.
  for (int i = 0; i < 16; ++i) {
    const ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (got > 0) {
      continue;
    }
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    }
    Close(c, got == 0 ? "closed by the client" : "read error");
    return;
  }
}

void StreamServerWorker::Admit(Client& c, MmshRequest::Kind kind) {
  // A session the encoder has just started (or ended) counts already: its wake-up may be later
  // in this same batch of events.
  ProcessInbox(false);
  c.head = QByteArray();
  c.kind = kind;
  c.state = State::Sending;
  const bool wantsStream = kind == MmshRequest::Kind::Play || kind == MmshRequest::Kind::PlainAsf;
  if (!sessionOpen_ || (wantsStream && listeners_ >= maxListeners_)) {
    c.preamble = MmshFraming::UnavailableResponse();
  } else if (kind == MmshRequest::Kind::Describe) {
    c.preamble =
        MmshFraming::DescribeResponse(int(headerChunk_.size()), quint32(c.id)) + headerChunk_;
  } else {
    c.preamble = kind == MmshRequest::Kind::Play
                     ? MmshFraming::PlayResponse(quint32(c.id)) + headerChunk_
                     : MmshFraming::PlainAsfResponse() + header_;
    c.streams = true;
    c.nextSeq = BurstStart();
    c.chunkSent = 0;
    c.listener = true;
    ++listeners_;
    if (callbacks_.listenerConnected) {
      callbacks_.listenerConnected(c.id, c.address);
    }
  }
  Flush(c);
}

bool StreamServerWorker::HasMoreToWrite(const Client& c) const {
  return c.preambleSent < c.preamble.size() || (c.streams && c.nextSeq < EndSeq());
}

void StreamServerWorker::Flush(Client& c) {
  if (c.dead || c.state != State::Sending || !c.writable) {
    return;
  }
  iovec iov[kMaxIov];
  int count = 0;
  qint64 total = 0;
  if (c.preambleSent < c.preamble.size()) {
    iov[count].iov_base = const_cast<char*>(c.preamble.constData() + c.preambleSent);
    iov[count].iov_len = std::size_t(c.preamble.size() - c.preambleSent);
    total += qint64(iov[count].iov_len);
    ++count;
  }
  if (c.streams) {
    const bool plain = c.kind == MmshRequest::Kind::PlainAsf;
    qsizetype offset = c.chunkSent;
    for (quint64 seq = c.nextSeq;
         seq < EndSeq() && count < kMaxIov && total < kMaxWriteBytesPerPass; ++seq) {
      const QByteArrayView view = ChunkAt(seq).View(plain);
      if (view.size() > offset) {
        iov[count].iov_base = const_cast<char*>(view.data() + offset);
        iov[count].iov_len = std::size_t(view.size() - offset);
        total += qint64(iov[count].iov_len);
        ++count;
      }
      offset = 0;
    }
  }

  bool sawEnd = false;
  if (count > 0) {
    msghdr msg{};
    msg.msg_iov = iov;
    msg.msg_iovlen = std::size_t(count);
    ssize_t written;
    do {
      written = ::sendmsg(c.fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        c.writable = false;
        return;
      }
      Close(c, "write error");
      return;
    }
    Advance(c, written, sawEnd);
    if (written < total) {
      c.writable = false;  // the kernel buffer is full: wait for the next EPOLLOUT edge
      return;
    }
  } else {
    Advance(c, 0, sawEnd);  // steps over an end marker that bare ASF clients get nothing of
  }

  if (sawEnd || (!c.streams && c.preambleSent >= c.preamble.size())) {
    Linger(c);  // the response is complete
  } else if (HasMoreToWrite(c) && !c.queued) {
    c.queued = true;
    ready_.push_back(c.id);
  }
}

void StreamServerWorker::Advance(Client& c, qsizetype written, bool& sawEnd) {
  const qsizetype fromPreamble = std::min(written, c.preamble.size() - c.preambleSent);
  c.preambleSent += fromPreamble;
  written -= fromPreamble;
  if (c.preambleSent >= c.preamble.size() && !c.preamble.isEmpty()) {
    c.preamble = QByteArray();
    c.preambleSent = 0;
  }
  if (!c.streams) {
    return;
  }
  const bool plain = c.kind == MmshRequest::Kind::PlainAsf;
  while (c.nextSeq < EndSeq()) {
    const Chunk& chunk = ChunkAt(c.nextSeq);
    const qsizetype left = chunk.View(plain).size() - c.chunkSent;
    if (written < left) {
      c.chunkSent += written;
      return;
    }
    written -= left;
    c.chunkSent = 0;
    ++c.nextSeq;
    if (chunk.end) {
      sawEnd = true;
      return;
    }
  }
}

void StreamServerWorker::Linger(Client& c) {
  ReleaseListener(c);
  c.state = State::Lingering;
  c.streams = false;
  c.deadline = Clock::now() + kLingerTimeout;
  ::shutdown(c.fd, SHUT_WR);
  DiscardInput(c);  // the client may have closed already
}

void StreamServerWorker::ReleaseListener(Client& c) {
  if (!c.listener) {
    return;
  }
  c.listener = false;
  --listeners_;
  if (callbacks_.listenerDisconnected) {
    callbacks_.listenerDisconnected(c.id, c.address);
  }
}

void StreamServerWorker::Close(Client& c, const char* why) {
  if (c.dead) {
    return;
  }
  qCDebug(lcStreamServer) << "client" << c.address << "closed:" << why;
  ReleaseListener(c);
  ::close(c.fd);  // also takes it out of the epoll set
  c.fd = -1;
  c.dead = true;
  dead_.push_back(c.id);
}

void StreamServerWorker::Sweep() {
  const auto now = Clock::now();
  for (auto& [id, cp] : clients_) {
    Client& c = *cp;
    if (!c.dead && c.state != State::Sending && now >= c.deadline) {
      Close(c, c.state == State::Reading ? "request time-out" : "linger time-out");
    }
  }
}

void StreamServerWorker::ServeReady() {
  if (ready_.empty()) {
    return;
  }
  std::vector<quint64> ready;
  ready.swap(ready_);
  for (const quint64 id : ready) {
    const auto it = clients_.find(id);
    if (it != clients_.end()) {
      it->second->queued = false;
      Flush(*it->second);
    }
  }
}

void StreamServerWorker::BuryDead() {
  for (const quint64 id : dead_) {
    clients_.erase(id);
  }
  dead_.clear();
}

void StreamServerWorker::CloseAll() {
  for (auto& [id, cp] : clients_) {
    Close(*cp, "server stopped");
  }
  ready_.clear();
  listeners_ = 0;
}

}  // namespace tw
