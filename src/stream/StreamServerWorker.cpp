#include "stream/StreamServerWorker.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/audio/LiveSource.h"
#include "platform/net/AddressKey.h"
#include "platform/net/EpollLoop.h"
#include "platform/net/SocketIo.h"
#include "platform/net/TcpListener.h"
#include "platform/net/TlsContextBox.h"
#include "stream/LiveGate.h"
#include "stream/MmshFraming.h"
#include "stream/RadioPortAnswer.h"
#include "stream/RequestHeader.h"
#include "stream/StationStatusBox.h"
#include "stream/StreamShard.h"

namespace tw {

// Per-client debug lines are off unless asked for: at thousands of listeners they would cost
// more than serving.
Q_LOGGING_CATEGORY(lcStreamServer, "tw.audio.streamserver", QtInfoMsg)

namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Status = SocketIo::Outcome::Status;

// The text the station shows when the output fails while streaming.
constexpr char kOutputError[] = "Windows Media output error.";

// The loop's tag of the listening socket; client ids count up from 1 and never reach it.
constexpr quint64 kListenTag = ~quint64(0) - 1;
constexpr quint64 kSecureListenTag = ~quint64(0) - 2;

// Kernel send buffer asked for each client (the kernel doubles it): 4 s of 128 kbit/s. A larger
// buffer would only hide a slow client from the lag cap and cost kernel memory: 10,000
// autotuned buffers could take gigabytes.
constexpr int kSocketSendBufferBytes = 32 * 1024;
// New connections taken per readiness of the listening socket, so a flood of connects cannot
// starve the listeners already playing.
constexpr int kAcceptPerPass = 256;
// Connections allowed beyond the listener limit: requests still being read, header requests,
// refusals being sent. Keeps the descriptor count bounded under a connect flood.
constexpr int kExtraConnections = 1024;
// A client must finish its request within this time (players send it at once), and send its
// first byte within the shorter one: a connection that stays silent only holds a descriptor.
constexpr auto kRequestTimeout = 10s;
constexpr auto kSilentTimeout = 5s;
// A connection that has not asked for a stream gives way to a new one only after this long:
// enough for a player's request to arrive over a slow line, so that a flood of connects,
// however fast, cannot push a player out before it could ask.
constexpr auto kEvictableAfter = 1s;
// How long accepting stops when the descriptors have run out: long enough that a flood of
// connects cannot keep the thread spinning on accept, short enough that a player's connect
// waits in the kernel's queue unnoticed.
constexpr auto kAcceptBackoff = 250ms;
// The report's lines of refused connections (the chat and service ports write the same for
// a host past its limit).
constexpr char16_t kRefusedLine[] = u"Соединение отклонено (%1): %2";
constexpr char16_t kPastAddressLimit[] = u"превышено число соединений с одного адреса";
constexpr char16_t kShortOfDescriptors[] = u"не хватает дескрипторов для новых соединений";
constexpr char16_t kFastHandshakes[] = u"слишком часто открываются новые HTTPS-соединения";
constexpr char16_t kRefusedCount[] = u" (всего отклонено за минуту: %1)";
// How often request and linger time-outs are checked.
constexpr int kSweepIntervalMs = 500;
// New packets are written out to the listeners at most this often. Players buffer seconds
// (3.1 s of preroll in the encoder's header, and a new listener's burst puts it about 4 s ahead
// at 128 kbit/s), so holding a second costs nothing audible, and writing each listener a
// second's packets at once instead of one at a time cuts the system calls, which are nearly all
// of a fan-out's CPU time: 19,500 listeners took 54 % of a core at half a second, 33 % at one.
constexpr auto kFlushInterval = 1000ms;
// A live source's socket is read this much per pass at most; one whose buffer is full is
// looked at again after the shorter wait (the decoder drains it at real time).
constexpr int kSourceReadsPerPass = 16;
constexpr int kSourceRetryMs = 20;
// A source whose buffer has stayed over half full this long sends much faster than real time
// (or holds the show seconds behind it): it is let go.
constexpr auto kSourceFullTooLong = 20s;

// A client's reads and sends: on its TLS session when it came to the secure port.
SocketIo::Outcome Receive(StreamClient& c, char* into, qint64 room) {
  return c.tls ? c.tls->Receive(into, room) : SocketIo::Receive(c.fd, into, room);
}

}  // namespace

StreamServerWorker::StreamServerWorker(EpollLoop& loop, StreamServerInbox& inbox,
                                       const EncodedFeeds& encoded, const StationStatusBox& status,
                                       Callbacks callbacks)
    : loop_(loop),
      status_(status),
      callbacks_(std::move(callbacks)),
      asf_(inbox),
      writer_(*this),
      returns_(loop) {
  for (const StreamFormat f : kStreamFormats) {
    encoded_[IndexOf(f)] = std::make_unique<EncodedListenerFeed>(*encoded[IndexOf(f)], f);
  }
  feedEvents_.newSession = [this] {
    // Clients still finishing the previous session would now read another session's packets.
    for (auto& [id, c] : clients_) {
      if (c->feed && !c->dead) {
        Close(*c, "new session");
      }
    }
    for (std::size_t i = 0; i < shards_.size(); ++i) {
      if (shardListeners_[i] > 0) {
        shards_[i]->CloseListeners();
      }
    }
  };
  feedEvents_.failed = [this] {
    if (callbacks_.failed) {
      callbacks_.failed(QString::fromLatin1(kOutputError));
    }
  };
  feedEvents_.offerNow = [this] { nextFlush_ = Clock::now(); };
}

StreamServerWorker::~StreamServerWorker() = default;

void StreamServerWorker::RequestStop() {
  stopRequested_.store(true, std::memory_order_release);
  loop_.Wake();
}

void StreamServerWorker::PrepareRun() {
  stopRequested_.store(false, std::memory_order_release);
}

void StreamServerWorker::Run(TcpListener& listener, int maxListeners,
                             ConnectionAdmission::Limits admission, SecurePort secure) {
  maxListeners_ = maxListeners;
  plain_ = &listener;
  secure_ = secure.contexts ? secure : SecurePort{};
  port_ = listener.Port();
  admission.total = maxListeners + kExtraConnections;
  handshakes_.SetLimits(HandshakeRate::For(admission.perAddress));
  admission_.SetLimits(std::move(admission));
  acceptPaused_ = false;
  failed_ = false;
  slowDroppedAtStart_ = slowDroppedTotal_.load(std::memory_order_relaxed);
  if (!loop_.IsValid()) {
    Fail("epoll_create1/eventfd");
    return;
  }
  if (!loop_.Add(listener.Descriptor(), kListenTag, EpollLoop::kReadable)) {
    Fail("epoll_ctl");
  }
  if (secure_.listener &&
      !loop_.Add(secure_.listener->Descriptor(), kSecureListenTag, EpollLoop::kReadable)) {
    Fail("epoll_ctl");
  }
  running_ = true;

  ProcessInbox();  // session calls that came while no thread ran
  auto nextSweep = Clock::now() + std::chrono::milliseconds(kSweepIntervalMs);
  while (!failed_ && !stopRequested_.load(std::memory_order_acquire)) {
    int timeoutMs = kSweepIntervalMs;
    if (writer_.HasReady()) {
      timeoutMs = 0;
    } else if (flushPending_) {
      timeoutMs = EpollLoop::MsUntil(nextFlush_, kSweepIntervalMs);
    }
    if (acceptPaused_) {
      timeoutMs = std::min(timeoutMs, EpollLoop::MsUntil(acceptResume_, kSweepIntervalMs));
    }
    if (std::any_of(sources_.begin(), sources_.end(),
                    [](const Client* c) { return c->sourceMore; })) {
      timeoutMs = std::min(timeoutMs, kSourceRetryMs);
    }
    const auto ready = loop_.Wait(timeoutMs);
    if (loop_.Failed()) {
      Fail("epoll_wait");
      break;
    }
    if (loop_.Woken()) {
      ProcessInbox();  // new session calls, or the stop request
      TakeReturns();
    }
    for (const EpollLoop::Ready& r : ready) {
      if (failed_) {
        break;
      }
      if (r.tag == kListenTag || r.tag == kSecureListenTag) {
        const bool secure = r.tag == kSecureListenTag;
        if (!Accept(secure ? *secure_.listener : listener, secure)) {
          Fail("accept");
        }
      } else {
        OnClientEvent(r.tag, r.events);
      }
    }
    if (flushPending_ && Clock::now() >= nextFlush_) {
      flushPending_ = false;
      nextFlush_ = Clock::now() + kFlushInterval;
      for (ListenerFeed* feed : Feeds()) {
        feed->Seal();
        feed->Trim();
      }
      // The listener threads drop their laggards (behind the last offer by more than the cap)
      // and write the new chunks; lag counts from these from now on.
      PublishAll();
      for (std::size_t i = 0; i < shards_.size(); ++i) {
        if (shardListeners_[i] > 0) {
          shards_[i]->Offer(published_);
        }
      }
      for (ListenerFeed* feed : Feeds()) {
        feed->Ring().MarkOffered();
      }
    }
    writer_.ServeReady();
    ReadSourcesWithMore();
    if (acceptPaused_ && Clock::now() >= acceptResume_) {
      ResumeAccepting();
    }
    if (Clock::now() >= nextSweep) {
      Sweep();
      nextSweep = Clock::now() + std::chrono::milliseconds(kSweepIntervalMs);
    }
    HandOffMoving();
    BuryDead();
  }

  CloseAll();
  StopShards();
  BuryDead();
  acceptOrder_.clear();
  TellRefusals(false);
  loop_.Remove(listener.Descriptor());
  if (secure_.listener) {
    loop_.Remove(secure_.listener->Descriptor());
  }
  plain_ = nullptr;
  secure_ = {};
  running_ = false;
  for (ListenerFeed* feed : Feeds()) {
    feed->EndRun();
  }
  if (const quint64 slow = slowDroppedTotal_.load(std::memory_order_relaxed) - slowDroppedAtStart_;
      slow > 0) {
    qCInfo(lcStreamServer) << "listeners dropped as too slow in this run:" << slow;
  }
}

void StreamServerWorker::Fail(const char* what) {
  qCWarning(lcStreamServer) << "stream server failed:" << what << std::strerror(errno);
  failed_ = true;
  if (callbacks_.failed) {
    callbacks_.failed(QString::fromLatin1(kOutputError));
  }
}

// ---- the feeds, fed by their encoders through their inboxes --------------------------------

void StreamServerWorker::ProcessInbox() {
  bool bytes = false;
  for (ListenerFeed* feed : Feeds()) {
    bytes = feed->Drain(feedEvents_) || bytes;
  }
  if (bytes && running_) {
    // Written out by the loop, at most every kFlushInterval; the laggards are let go and the
    // rings trimmed then, once per offer, not at every packet.
    flushPending_ = true;
  }
}

void StreamServerWorker::PublishAll() {
  // A format switched off: its listeners learn it with this offer and go.
  const std::shared_ptr<const StationStatus> status = status_.Current();
  for (const StreamFormat f : kStreamFormats) {
    encoded_[IndexOf(f)]->SetOffered(status->OfferOf(f).on);
  }
  const auto feeds = Feeds();
  for (std::size_t i = 0; i < feeds.size(); ++i) {
    published_[i] = feeds[i]->Snapshot();
  }
}

void StreamServerWorker::PublishIfBehind(int feedIndex) {
  const std::size_t i = std::size_t(feedIndex);
  ListenerFeed* feed = Feeds()[i];
  const std::shared_ptr<const FeedSnapshot>& last = published_[i];
  // A new listener's burst is in the ring now; the thread it goes to must see it at once.
  if (!last || last->ring.EndSeq() != feed->Ring().EndSeq() ||
      last->ring.BaseSeq() != feed->Ring().BaseSeq()) {
    published_[i] = feed->Snapshot();
  }
}

void StreamServerWorker::HandOffMoving() {
  for (const quint64 id : moving_) {
    const auto it = clients_.find(id);
    if (it == clients_.end() || it->second->dead) {
      continue;  // closed before it left (a new session)
    }
    Client& c = *it->second;
    int index = 0;
    StreamShard* shard = ShardForNext(index);
    if (!shard) {
      Close(c, "no listener thread");
      continue;
    }
    PublishIfBehind(c.feedIndex);
    loop_.Remove(c.fd);
    c.moving = false;
    ++handedOut_;
    ++shardListeners_[std::size_t(index)];
    std::unique_ptr<Client> moved = std::move(it->second);
    clients_.erase(it);
    shard->Take(std::move(moved), published_);
  }
  moving_.clear();
}

StreamShard* StreamServerWorker::ShardForNext(int& index) {
  int best = -1;
  for (std::size_t i = 0; i < shards_.size(); ++i) {
    if (best < 0 || shardListeners_[i] < shardListeners_[std::size_t(best)]) {
      best = int(i);
    }
  }
  // At most one listener thread per core beside this one, and at least one.
  const int cores = int(std::thread::hardware_concurrency());
  const int most = std::clamp(cores - 1, 1, StreamShard::MaxThreads());
  if (best < 0 ||
      (shardListeners_[std::size_t(best)] >= listenersPerThread_ && int(shards_.size()) < most)) {
    auto shard = std::make_unique<StreamShard>(int(shards_.size()), returns_, slowDroppedTotal_);
    if (shard->Start()) {
      shards_.push_back(std::move(shard));
      shardListeners_.push_back(0);
      best = int(shards_.size()) - 1;
    } else {
      qCWarning(lcStreamServer) << "no listener thread started:" << std::strerror(errno);
    }
  }
  if (best < 0) {
    return nullptr;
  }
  index = best;
  return shards_[std::size_t(best)].get();
}

void StreamServerWorker::TakeReturns() {
  for (ShardReturns::Item& item : returns_.Take()) {
    if (item.listener) {
      --shardListeners_[std::size_t(item.shard)];
      CountOff(item.id, item.address, item.feed);
    }
    if (item.closed) {
      --handedOut_;
      admission_.Released(item.key);
    }
  }
}

void StreamServerWorker::StopShards() {
  for (auto& shard : shards_) {
    shard->Stop();  // its clients closed and given back first
  }
  TakeReturns();
  shards_.clear();
  shardListeners_.clear();
  published_ = {};
}

// ---- clients --------------------------------------------------------------------------------

bool StreamServerWorker::Accept(TcpListener& listener, bool secure) {
  using Accepted = TcpListener::Accepted;
  for (int i = 0; i < kAcceptPerPass; ++i) {
    Accepted a = listener.Accept();
    switch (a.status) {
      case Accepted::Status::None:
        return true;
      case Accepted::Status::Lost:
        continue;
      case Accepted::Status::Shed:
        NoteShortOfDescriptors();
        PauseAccepting();
        return true;
      case Accepted::Status::Failed:
        return false;
      case Accepted::Status::Connection:
        break;
    }
    QString key = AddressKey::Of(a.address);
    const ConnectionAdmission::Verdict verdict =
        admission_.Check(key, a.address, a.fd, int(clients_.size() - dead_.size()) + handedOut_);
    if (verdict == ConnectionAdmission::Verdict::PastAddressLimit) {
      SocketIo::Close(a.fd);
      NoteRefusedAddress(a.address);
      continue;
    }
    if (secure) {
      // Before any of the handshake is done: a refused one costs only its accept.
      const HandshakeRate::Verdict rate =
          handshakes_.Take(key, admission_.Exempt(a.address), Clock::now());
      if (rate != HandshakeRate::Verdict::Taken) {
        SocketIo::Close(a.fd);
        NoteFastHandshakes(rate == HandshakeRate::Verdict::AddressTooFast
                               ? a.address
                               : u"*:"_s + QString::number(secure_.listener->Port()));
        continue;
      }
    }
    if (verdict == ConnectionAdmission::Verdict::Full) {
      const int fd = EvictIdleFor(a.fd);
      if (fd < 0) {
        // Every connection held is a listener or a response under way: the new one waits for
        // none of them. The rest of the queue waits in the kernel meanwhile.
        SocketIo::Close(a.fd);
        NoteShortOfDescriptors();
        PauseAccepting();
        return true;
      }
      a.fd = fd;
    }
    SocketIo::SetNoDelay(a.fd);
    SocketIo::SetSendBuffer(a.fd, kSocketSendBufferBytes);
    auto c = std::make_unique<Client>();
    c->id = nextClientId_++;
    c->fd = a.fd;
    c->address = std::move(a.address);
    c->accepted = Clock::now();
    // A secure connection's handshake moves no request byte, so the silent time bounds it too.
    c->deadline = c->accepted + kSilentTimeout;
    if (secure) {
      const std::shared_ptr<const TlsContext> context = secure_.contexts->Current();
      c->tls = context ? TlsSocket::Accept(*context, a.fd) : nullptr;
      if (!c->tls) {
        SocketIo::Close(a.fd);
        continue;
      }
    }
    if (!loop_.Add(a.fd, c->id,
                   EpollLoop::kReadable | EpollLoop::kWritable | EpollLoop::kPeerShutdown |
                       EpollLoop::kEdge)) {
      SocketIo::Close(a.fd);
      continue;
    }
    admission_.Taken(key);
    c->key = std::move(key);
    acceptOrder_.push_back(c->id);
    clients_.emplace(c->id, std::move(c));
  }
  return true;
}

int StreamServerWorker::EvictIdleFor(int fd) {
  while (!acceptOrder_.empty()) {
    const auto it = clients_.find(acceptOrder_.front());
    if (it == clients_.end() || it->second->dead || it->second->state != State::Reading) {
      acceptOrder_.pop_front();
      continue;
    }
    Client& victim = *it->second;
    if (Clock::now() - victim.accepted < kEvictableAfter) {
      return -1;  // the oldest is still in its time: so is every later one
    }
    acceptOrder_.pop_front();
    NoteShortOfDescriptors();
    if (!admission_.InReserve(fd)) {
      Close(victim, "evicted for a new connection");
      return fd;
    }
    // The victim's number for the new one, so the next descriptor taken is still counted
    // against the reserve; the victim's socket leaves the loop as it is closed.
    const int slot = victim.fd;
    victim.fd = -1;
    Close(victim, "evicted for a new connection");
    const int moved = TcpListener::Renumber(fd, slot);
    if (moved < 0) {
      SocketIo::Close(slot);
      return fd;
    }
    return moved;
  }
  return -1;
}

void StreamServerWorker::PauseAccepting() {
  if (!acceptPaused_) {
    loop_.Remove(plain_->Descriptor());
    if (secure_.listener) {
      loop_.Remove(secure_.listener->Descriptor());
    }
    acceptPaused_ = true;
  }
  acceptResume_ = Clock::now() + kAcceptBackoff;
}

void StreamServerWorker::ResumeAccepting() {
  acceptPaused_ = false;
  if (!loop_.Add(plain_->Descriptor(), kListenTag, EpollLoop::kReadable) ||
      (secure_.listener &&
       !loop_.Add(secure_.listener->Descriptor(), kSecureListenTag, EpollLoop::kReadable))) {
    Fail("epoll_ctl");
  }
}

void StreamServerWorker::NoteRefusedAddress(const QString& address) {
  lastRefusedAddress_ = address;
  if (refusedAddresses_.Note(Clock::now())) {
    TellRefusals(true);
  }
}

void StreamServerWorker::NoteFastHandshakes(const QString& where) {
  lastFastHandshakes_ = where;
  if (fastHandshakes_.Note(Clock::now())) {
    TellRefusals(true);
  }
}

void StreamServerWorker::NoteShortOfDescriptors() {
  if (shortOfDescriptors_.Note(Clock::now())) {
    TellRefusals(true);
  }
}

void StreamServerWorker::TellRefusals(bool onlyDue) {
  const auto now = Clock::now();
  const auto tell = [this, now, onlyDue](WarningThrottle& throttle, const QString& address,
                                         const char16_t* reason) {
    if (throttle.Waiting() == 0 || (onlyDue && !throttle.Due(now))) {
      return;
    }
    const quint64 count = throttle.Take(now);
    QString line = QString::fromUtf16(kRefusedLine).arg(address, QString::fromUtf16(reason));
    if (count > 1) {
      line += QString::fromUtf16(kRefusedCount).arg(count);
    }
    qCWarning(lcStreamServer).noquote() << "radio port:" << line;
    if (callbacks_.refused) {
      callbacks_.refused(line);
    }
  };
  tell(refusedAddresses_, lastRefusedAddress_, kPastAddressLimit);
  tell(shortOfDescriptors_, u"*:"_s + QString::number(port_), kShortOfDescriptors);
  tell(fastHandshakes_, lastFastHandshakes_, kFastHandshakes);
}

void StreamServerWorker::OnClientEvent(quint64 id, quint32 events) {
  const auto it = clients_.find(id);
  if (it == clients_.end() || it->second->dead || it->second->moving) {
    return;  // a listener admitted in this pass is its thread's to serve
  }
  Client& c = *it->second;
  if (events & EpollLoop::kError) {
    Close(c, "socket error");
    return;
  }
  // A handshake that waited for room in the socket goes on when there is some.
  const bool handshakeMayGoOn = c.tls && c.tls->WantsWrite() && (events & EpollLoop::kWritable);
  if ((events & (EpollLoop::kReadable | EpollLoop::kHangUp)) || handshakeMayGoOn) {
    if (c.state == State::Source) {
      ReadSource(c);
    } else if (c.state == State::Reading) {
      ReadRequest(c);
    } else {
      writer_.DiscardInput(c);
    }
    if (c.dead || c.moving) {
      return;
    }
  }
  if (events & EpollLoop::kWritable) {
    c.writable = true;
    if (c.state == State::Sending && !c.queued) {
      writer_.Flush(c);
    }
  }
}

void StreamServerWorker::ReadRequest(Client& c) {
  char buffer[4096];
  while (c.head.size() < MmshRequest::kMaxHeadBytes) {
    const qsizetype room =
        std::min<qsizetype>(sizeof buffer, MmshRequest::kMaxHeadBytes - c.head.size());
    const SocketIo::Outcome got = Receive(c, buffer, room);
    if (got.Moved()) {
      if (c.head.isEmpty()) {
        c.deadline += kRequestTimeout - kSilentTimeout;  // heard from: the whole request's time
      }
      c.head.append(buffer, got.bytes);
      // A first byte that cannot start an HTTP request (the MMS-over-TCP probe starts with
      // 0x01) is answered by closing at once, so the player moves on to HTTP.
      if (MmshRequest::Classify(c.head) == MmshRequest::Kind::Reject) {
        break;
      }
      continue;
    }
    if (got.status == Status::WouldBlock) {
      break;
    }
    Close(c, got.status == Status::PeerClosed ? "closed before its request" : "read error");
    return;
  }
  RadioPortRoute::Route route = RadioPortRoute::Classify(c.head);
  route.secure = c.tls != nullptr;
  switch (route.kind) {
    case RadioPortRoute::Kind::Incomplete:
      return;
    case RadioPortRoute::Kind::Reject:
      Close(c, "not a stream request");
      return;
    case RadioPortRoute::Kind::Source:
    case RadioPortRoute::Kind::SourceTitle:
      AdmitSource(c, route.kind);
      return;
    default:
      Admit(c, route);
  }
}

void StreamServerWorker::AdmitSource(Client& c, RadioPortRoute::Kind kind) {
  const qsizetype body = SourceRequest::BodyStart(c.head);
  const SourceRequest::Parsed request =
      SourceRequest::Parse(QByteArrayView(c.head).first(body < 0 ? c.head.size() : body));
  const QByteArray early = body < 0 ? QByteArray() : c.head.sliced(body);
  c.head = QByteArray();
  c.route = kind;
  c.state = State::Sending;
  const auto now = Clock::now();
  LiveGate::Verdict verdict = LiveGate::Verdict::Closed;
  if (live_ != nullptr && request.kind == SourceRequest::Kind::Metadata) {
    verdict = live_->UpdateTitle(request, c.address, now);
  } else if (live_ != nullptr && request.kind == SourceRequest::Kind::Source) {
    LiveGate::Admission admission = live_->Admit(request, c.address, now);
    verdict = admission.verdict;
    if (verdict == LiveGate::Verdict::Taken) {
      c.source = std::move(admission.source);
      c.sourceId = admission.id;
    }
  }
  c.preamble = LiveGate::Answer(verdict, request.expectContinue,
                                request.kind == SourceRequest::Kind::Metadata);
  if (!c.source) {
    writer_.Flush(c);  // the answer, then the connection lingers and closes
    return;
  }
  // The answer is a few dozen bytes to a socket that has sent nothing yet.
  const QByteArrayView answer(c.preamble);
  const qint64 sent = writer_.Send(c, std::span<const QByteArrayView>(&answer, 1));
  c.preamble = QByteArray();
  if (c.dead) {
    return;
  }
  if (sent < answer.size()) {
    Close(c, "source answer not sent");
    return;
  }
  c.state = State::Source;
  c.deadline = {};
  sources_.push_back(&c);
  qCInfo(lcStreamServer).noquote() << "live source from" << c.address;
  if (!early.isEmpty()) {
    c.source->Offer(early.constData(), early.size());
  }
  ReadSource(c);
}

void StreamServerWorker::ReadSource(Client& c) {
  char buffer[16 * 1024];
  c.sourceMore = false;
  for (int i = 0; i < kSourceReadsPerPass; ++i) {
    const qsizetype room = c.source->Room();
    if (room < LiveSource::kBufferBytes / 2) {
      if (!c.sourceFullSince) {
        c.sourceFullSince = Clock::now();
      }
    } else {
      c.sourceFullSince.reset();
    }
    if (room == 0) {
      c.sourceMore = true;  // the socket keeps the rest until the decoder has made room
      return;
    }
    const SocketIo::Outcome got =
        Receive(c, buffer, std::min<qsizetype>(room, qsizetype(sizeof buffer)));
    if (got.Moved()) {
      c.source->Offer(buffer, got.bytes);
      continue;
    }
    if (got.status == Status::WouldBlock) {
      return;
    }
    Close(c, got.status == Status::PeerClosed ? "live source closed" : "live source read error");
    return;
  }
  c.sourceMore = true;
}

void StreamServerWorker::ReadSourcesWithMore() {
  // Copied: a source closed while read leaves the list.
  const std::vector<Client*> sources = sources_;
  for (Client* c : sources) {
    if (c->sourceMore && !c->dead) {
      ReadSource(*c);
    }
  }
}

ListenerFeed* StreamServerWorker::FeedOf(const RadioPortRoute::Route& request) {
  if (request.kind == RadioPortRoute::Kind::Windows) {
    return &asf_;
  }
  const std::optional<StreamFormat> format = RadioPortRoute::FormatOf(request.kind);
  // A format the station does not offer is a page not found.
  return format && status_.Current()->OfferOf(*format).on ? encoded_[IndexOf(*format)].get()
                                                          : nullptr;
}

StationStatus StreamServerWorker::LiveStatus() const {
  StationStatus status = *status_.Current();
  status.listeners = listeners_;
  for (const StreamFormat f : kStreamFormats) {
    status.offers[IndexOf(f)].listeners = encoded_[IndexOf(f)]->Listeners();
  }
  status.slowListenersDropped = qint64(SlowDropped());
  return status;
}

void StreamServerWorker::Admit(Client& c, const RadioPortRoute::Route& request) {
  // A session the encoder has just started (or ended) counts already: its wake-up may be later
  // in this same batch of events.
  ProcessInbox();
  const QByteArray head = std::exchange(c.head, QByteArray());
  c.route = request.kind;
  c.kind = request.windows;
  c.state = State::Sending;
  // Windows Media players never speak TLS: the secure port serves them nothing.
  ListenerFeed* feed =
      request.secure && request.kind == RadioPortRoute::Kind::Windows ? nullptr : FeedOf(request);
  // The MP3 encoder may not have begun yet: what tells that the broadcast runs is the Windows
  // Media session.
  const bool open = !feed || asf_.Open();
  if (!open || (feed && feed->IsListenerRequest(request) && listeners_ >= maxListeners_)) {
    c.preamble = MmshFraming::UnavailableResponse();
  } else if (!feed) {
    const QByteArray host = !request.host.isEmpty()
                                ? request.host
                                : SocketIo::LocalAuthority(c.fd).value_or(QString()).toLatin1();
    c.preamble = RadioPortAnswer::Build(request, LiveStatus(), host);
  } else if (feed->Answer(c, request, *status_.Current())) {
    AdmitListener(c, *feed, head);
    return;  // written by its listener thread
  }
  writer_.Flush(c);
}

void StreamServerWorker::AdmitListener(Client& c, ListenerFeed& feed, const QByteArray& head) {
  // Made once per listener, never on the way of the packets.
  c.details = std::make_shared<ListenerDetails>();
  c.details->since = QDateTime::currentDateTime();
  c.details->userAgent = RequestHeader::Text(head, "user-agent");
  c.details->format = feed.FormatName();
  c.feed = &feed;
  const auto feeds = Feeds();
  c.feedIndex = int(std::find(feeds.begin(), feeds.end(), &feed) - feeds.begin());
  c.listener = true;
  c.moving = true;
  moving_.push_back(c.id);
  ++listeners_;
  if (callbacks_.listenerConnected) {
    callbacks_.listenerConnected(c.id, c.address, c.details);
  }
}

void StreamServerWorker::ReleaseListener(Client& c) {
  if (!c.listener) {
    return;
  }
  c.listener = false;
  CountOff(c.id, c.address, c.feed);
}

void StreamServerWorker::CountOff(quint64 id, const QString& address, ListenerFeed* feed) {
  --listeners_;
  feed->ListenerLeft();
  if (callbacks_.listenerDisconnected) {
    callbacks_.listenerDisconnected(id, address);
  }
}

void StreamServerWorker::Close(Client& c, const char* why) {
  if (c.dead) {
    return;
  }
  qCDebug(lcStreamServer) << "client" << c.address << "closed:" << why;
  ReleaseListener(c);
  if (c.source) {
    c.source->EndInput();
    std::erase(sources_, &c);
    if (live_ != nullptr) {
      live_->Ended(c.sourceId);
    }
    qCInfo(lcStreamServer).noquote() << "live source from" << c.address << "ended:" << why;
    c.source.reset();
  }
  admission_.Released(c.key);
  c.tls.reset();          // the session first: it never closes the descriptor itself
  SocketIo::Close(c.fd);  // also takes it out of the loop
  c.fd = -1;
  c.dead = true;
  dead_.push_back(c.id);
}

void StreamServerWorker::Sweep() {
  TellRefusals(true);
  handshakes_.Forget(Clock::now());
  // Only connections still reading their request can be evicted: the others leave the
  // order's front as they come to it (the readers go within the request time-out).
  while (!acceptOrder_.empty()) {
    const auto it = clients_.find(acceptOrder_.front());
    if (it != clients_.end() && !it->second->dead && it->second->state == State::Reading) {
      break;
    }
    acceptOrder_.pop_front();
  }
  const auto now = Clock::now();
  for (auto& [id, cp] : clients_) {
    Client& c = *cp;
    if (c.dead || c.moving) {
      continue;
    }
    if (c.state == State::Source) {
      if (c.source->Ended()) {
        Close(c, "live source let go");  // the operator ended it, or its stream broke
      } else if (c.sourceFullSince && now - *c.sourceFullSince > kSourceFullTooLong) {
        c.source->Abort();
        Close(c, "live source faster than real time");
      }
    } else if (c.state != State::Sending) {
      if (now >= c.deadline) {
        Close(c, c.state == State::Reading ? "request time-out" : "linger time-out");
      }
    }
  }
}

void StreamServerWorker::BuryDead() {
  if (dead_.empty()) {
    return;
  }
  writer_.ForgetDead();
  for (const quint64 id : dead_) {
    clients_.erase(id);
  }
  dead_.clear();
}

void StreamServerWorker::CloseAll() {
  for (auto& [id, cp] : clients_) {
    Close(*cp, "server stopped");
  }
  writer_.ForgetAll();
  moving_.clear();
}

}  // namespace tw
