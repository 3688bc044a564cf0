#include "stream/StreamServerWorker.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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
// The most one client gets per pass of the loop, and in how many pieces; then the next client
// is served. 64 KiB is a whole burst, so a new listener is usually done in one pass.
constexpr qint64 kMaxWriteBytesPerPass = 64 * 1024;
constexpr int kMaxIov = SocketIo::kMaxPieces;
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
constexpr char16_t kRefusedCount[] = u" (всего отклонено за минуту: %1)";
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
// An MP3 listener that asked for titles gets at most this many writes per pass (one chunk's
// rest and its block each): a new listener's burst takes a few, the live stream one.
constexpr int kMaxIcyWritesPerPass = 32;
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

QByteArrayView StreamServerWorker::ChunkView(const Client& c, const PacketRing::Chunk& chunk) {
  return c.feed->View(c, chunk);
}

StreamServerWorker::StreamServerWorker(EpollLoop& loop, StreamServerInbox& inbox,
                                       const EncodedFeeds& encoded, const StationStatusBox& status,
                                       Callbacks callbacks)
    : loop_(loop), status_(status), callbacks_(std::move(callbacks)), asf_(inbox) {
  for (const StreamFormat f : kStreamFormats) {
    encoded_[IndexOf(f)] = std::make_unique<EncodedListenerFeed>(*encoded[IndexOf(f)], f);
  }
  feedEvents_.newSession = [this] {
    // Clients still finishing the previous session would now read another session's packets.
    for (auto& [id, c] : clients_) {
      if (c->ring && !c->dead) {
        Close(*c, "new session");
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
  admission_.SetLimits(std::move(admission));
  acceptPaused_ = false;
  failed_ = false;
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
    if (!ready_.empty()) {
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
      }
      DropLaggards();
      for (ListenerFeed* feed : Feeds()) {
        feed->Trim();
      }
      FlushAll();
    }
    ServeReady();
    ReadSourcesWithMore();
    if (acceptPaused_ && Clock::now() >= acceptResume_) {
      ResumeAccepting();
    }
    if (Clock::now() >= nextSweep) {
      Sweep();
      nextSweep = Clock::now() + std::chrono::milliseconds(kSweepIntervalMs);
    }
    BuryDead();
  }

  CloseAll();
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

void StreamServerWorker::DropLaggards() {
  // From the back: closing a listener moves the last one into its place, already seen.
  for (std::size_t i = listening_.size(); i-- > 0;) {
    Client& c = *listening_[i];
    if (c.ring->IsLagging(c.at)) {
      ++slowDropped_;
      slowDroppedTotal_.fetch_add(1, std::memory_order_relaxed);
      const auto now = Clock::now();
      if (slowListeners_.Note(now)) {
        qCWarning(lcStreamServer).noquote()
            << "listener" << c.address << "dropped: more than" << c.ring->LagCapBytes()
            << "bytes behind (listeners dropped as too slow in the last minute:"
            << slowListeners_.Take(now) << ")";
      }
      Close(c, "too slow");
    }
  }
}

void StreamServerWorker::FlushAll() {
  // From the back, as DropLaggards: a listener whose write fails or ends leaves the list.
  for (std::size_t i = listening_.size(); i-- > 0;) {
    Client& c = *listening_[i];
    if (c.writable && !c.queued) {
      Flush(c);
    }
  }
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
        admission_.Check(key, a.address, a.fd, int(clients_.size() - dead_.size()));
    if (verdict == ConnectionAdmission::Verdict::PastAddressLimit) {
      SocketIo::Close(a.fd);
      NoteRefusedAddress(a.address);
      continue;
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
}

void StreamServerWorker::OnClientEvent(quint64 id, quint32 events) {
  const auto it = clients_.find(id);
  if (it == clients_.end() || it->second->dead) {
    return;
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
      DiscardInput(c);
    }
    if (c.dead) {
      return;
    }
  }
  if (events & EpollLoop::kWritable) {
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

void StreamServerWorker::DiscardInput(Client& c) {
  char buffer[4096];
  // Bounded per event: a client that keeps sending gets a new edge with its next bytes.
  for (int i = 0; i < 16; ++i) {
    const SocketIo::Outcome got = Receive(c, buffer, sizeof buffer);
    if (got.Moved()) {
      continue;
    }
    if (got.status == Status::WouldBlock) {
      return;
    }
    Close(c, got.status == Status::PeerClosed ? "closed by the client" : "read error");
    return;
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
    Flush(c);  // the answer, then the connection lingers and closes
    return;
  }
  // The answer is a few dozen bytes to a socket that has sent nothing yet.
  const QByteArrayView answer(c.preamble);
  const qint64 sent = Send(c, std::span<const QByteArrayView>(&answer, 1));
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
  }
  Flush(c);
}

void StreamServerWorker::AdmitListener(Client& c, ListenerFeed& feed, const QByteArray& head) {
  // Made once per listener, never on the way of the packets.
  c.details = std::make_shared<ListenerDetails>();
  c.details->since = QDateTime::currentDateTime();
  c.details->userAgent = RequestHeader::Text(head, "user-agent");
  c.details->format = feed.FormatName();
  c.feed = &feed;
  c.ring = &feed.Ring();
  c.listener = true;
  c.listIndex = listening_.size();
  listening_.push_back(&c);
  ++listeners_;
  if (callbacks_.listenerConnected) {
    callbacks_.listenerConnected(c.id, c.address, c.details);
  }
}

bool StreamServerWorker::HasMoreToWrite(const Client& c) const {
  return c.preambleSent < c.preamble.size() || (c.ring && c.at.seq < c.ring->EndSeq());
}

void StreamServerWorker::Flush(Client& c) {
  if (c.dead || c.state != State::Sending || !c.writable) {
    return;
  }
  if (c.icy) {
    FlushIcy(c);
    return;
  }
  QByteArrayView pieces[kMaxIov];
  int count = 0;
  qint64 total = 0;
  if (c.preambleSent < c.preamble.size()) {
    pieces[count] = QByteArrayView(c.preamble).sliced(c.preambleSent);
    total += pieces[count].size();
    ++count;
  }
  if (c.ring) {
    qsizetype offset = c.at.written;
    c.feed->BeginWrite();
    for (quint64 seq = c.at.seq;
         seq < c.ring->EndSeq() && count < kMaxIov && total < kMaxWriteBytesPerPass; ++seq) {
      const QByteArrayView view = c.feed->WriteView(c, c.ring->At(seq));
      if (view.size() > offset) {
        pieces[count] = view.sliced(offset);
        total += pieces[count].size();
        ++count;
      }
      offset = 0;
    }
  }

  bool sawEnd = false;
  if (count > 0) {
    const qint64 sent = Send(c, std::span<const QByteArrayView>(pieces, std::size_t(count)));
    if (sent < 0) {
      return;
    }
    Advance(c, qsizetype(sent), sawEnd);
    if (sent < total) {
      c.writable = false;  // the kernel buffer is full: wait for the next readiness edge
      return;
    }
  } else {
    Advance(c, 0, sawEnd);  // steps over an end marker that bare ASF clients get nothing of
  }

  if (sawEnd || (!c.ring && c.preambleSent >= c.preamble.size())) {
    Linger(c);  // the response is complete
  } else {
    QueueIfMore(c);
  }
}

qint64 StreamServerWorker::Send(Client& c, std::span<const QByteArrayView> pieces) {
  const SocketIo::Outcome out =
      c.tls ? c.tls->SendGathered(pieces) : SocketIo::SendGathered(c.fd, pieces);
  if (out.status == Status::WouldBlock) {
    c.writable = false;
    return -1;
  }
  if (!out.Moved()) {
    Close(c, "write error");
    return -1;
  }
  if (c.details) {
    c.details->AddSent(quint64(out.bytes));
  }
  return qint64(out.bytes);
}

void StreamServerWorker::QueueIfMore(Client& c) {
  if (HasMoreToWrite(c) && !c.queued) {
    c.queued = true;
    ready_.push_back(&c);
  }
}

void StreamServerWorker::FlushIcy(Client& c) {
  // One chunk's rest per write, with the block that falls into it: the interleaver plans one
  // stretch of MP3 at a time.
  qint64 total = 0;
  for (int writes = 0; writes < kMaxIcyWritesPerPass && total < kMaxWriteBytesPerPass; ++writes) {
    QByteArrayView pieces[1 + std::tuple_size_v<decltype(IcyInterleaver::Plan::pieces)>];
    int count = 0;
    qsizetype preamble = 0;
    if (c.preambleSent < c.preamble.size()) {
      pieces[count++] = QByteArrayView(c.preamble).sliced(c.preambleSent);
      preamble = pieces[0].size();
    }
    IcyInterleaver::Plan plan;
    if (c.ring && c.at.seq < c.ring->EndSeq()) {
      c.icy->SetTitle(c.feed->TitleAt(c.at.seq));
      plan = c.icy->Next(ChunkView(c, c.ring->At(c.at.seq)).sliced(c.at.written));
      for (int i = 0; i < plan.count; ++i) {
        pieces[count++] = plan.pieces[std::size_t(i)];
      }
    }
    if (count == 0) {
      return;  // all written: the next chunk is offered at the next flush
    }
    const qint64 sent = Send(c, std::span<const QByteArrayView>(pieces, std::size_t(count)));
    if (sent < 0) {
      return;
    }
    const qsizetype fromPreamble = std::min<qsizetype>(qsizetype(sent), preamble);
    const qsizetype mp3 = c.icy->Sent(qsizetype(sent) - fromPreamble);
    bool sawEnd = false;  // the MP3 ring has no end marker
    Advance(c, fromPreamble + mp3, sawEnd);
    total += sent;
    if (sent < preamble + plan.Bytes()) {
      c.writable = false;  // the kernel buffer is full: wait for the next readiness edge
      return;
    }
  }
  QueueIfMore(c);
}

void StreamServerWorker::Advance(Client& c, qsizetype written, bool& sawEnd) {
  const qsizetype fromPreamble = std::min(written, c.preamble.size() - c.preambleSent);
  c.preambleSent += fromPreamble;
  written -= fromPreamble;
  if (c.preambleSent >= c.preamble.size() && !c.preamble.isEmpty()) {
    c.preamble = QByteArray();
    c.preambleSent = 0;
  }
  if (!c.ring) {
    return;
  }
  while (c.at.seq < c.ring->EndSeq()) {
    const PacketRing::Chunk& chunk = c.ring->At(c.at.seq);
    const qsizetype left = ChunkView(c, chunk).size() - c.at.written;
    if (written < left) {
      c.at.written += written;
      return;
    }
    written -= left;
    c.at.written = 0;
    ++c.at.seq;
    if (chunk.end) {
      sawEnd = true;
      return;
    }
  }
}

void StreamServerWorker::Linger(Client& c) {
  ReleaseListener(c);
  c.state = State::Lingering;
  c.ring = nullptr;
  c.feed = nullptr;
  c.deadline = Clock::now() + kLingerTimeout;
  if (c.tls) {
    c.tls->ShutDownSending();
  } else {
    SocketIo::ShutDownSending(c.fd);
  }
  DiscardInput(c);  // the client may have closed already
}

void StreamServerWorker::ReleaseListener(Client& c) {
  if (!c.listener) {
    return;
  }
  c.listener = false;
  Client* last = listening_.back();
  listening_[c.listIndex] = last;
  last->listIndex = c.listIndex;
  listening_.pop_back();
  --listeners_;
  c.feed->ListenerLeft(c);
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
  CloseSwitchedOff();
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
    if (c.dead) {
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
    } else if (c.feed && c.feed->Starved(c, now)) {
      Close(c, "no frames from the encoder");
    }
  }
}

void StreamServerWorker::CloseSwitchedOff() {
  const std::shared_ptr<const StationStatus> status = status_.Current();
  for (const StreamFormat f : kStreamFormats) {
    EncodedListenerFeed& feed = *encoded_[IndexOf(f)];
    if (feed.Listeners() == 0 || status->OfferOf(f).on) {
      continue;
    }
    // From the back, as DropLaggards: closing moves the last listener into the gap.
    for (std::size_t i = listening_.size(); i-- > 0;) {
      if (listening_[i]->feed == &feed) {
        Close(*listening_[i], "format switched off");
      }
    }
  }
}

void StreamServerWorker::ServeReady() {
  if (ready_.empty()) {
    return;
  }
  std::vector<Client*> ready;
  ready.swap(ready_);
  for (Client* c : ready) {
    c->queued = false;
    Flush(*c);
  }
}

void StreamServerWorker::BuryDead() {
  if (dead_.empty()) {
    return;
  }
  std::erase_if(ready_, [](const Client* c) { return c->dead; });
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
