#include "stream/StreamServer.h"

#include <cerrno>
#include <cstring>

#include "platform/system/DescriptorLimit.h"
#include "stream/StreamServerWorker.h"

namespace tw {

namespace {

// The text the station shows when the radio port cannot be opened.
constexpr char kCannotCreate[] = "Cannot create file";

// Session calls in flight between the audio engine and the server thread. At 128 kbit/s the
// encoder makes 5 packets a second, so this covers minutes of a stalled server thread; at the
// highest rates still tens of seconds.
constexpr int kInboxCapacity = 1024;
// An encoder hands its frames over every 20 to 100 ms: this covers a stalled server thread
// for well over a minute.
constexpr int kEncodedInboxCapacity = 4096;
// Descriptors besides the listeners: header requests, requests being read, the process's own
// files.
constexpr int kExtraDescriptors = 2048;

// The process's open-file limit as the station's start-up raised it (to what the system
// grants), with a warning when it cannot hold the listener limit asked for.
long OpenFileLimit(int maxClients) {
  const long soft = DescriptorLimit::Soft();
  const long wanted = long(maxClients) + long(kExtraDescriptors);
  if (maxClients < StreamServer::kMaxClients && soft < wanted) {
    qCWarning(lcStreamServer) << "open-file limit" << soft << "is below the" << wanted
                              << "descriptors the listener limit needs";
  }
  return soft;
}

}  // namespace

StreamServer::StreamServer(QObject* parent)
    : QObject(parent),
      inbox_(kInboxCapacity, loop_),
      deliver_([this] { DeliverListenerChanges(); }) {
  StreamServerWorker::EncodedFeeds feeds{};
  for (const StreamFormat f : kStreamFormats) {
    // Only the main MP3 encoder runs while nobody listens (see EncodedFeed).
    encoded_[IndexOf(f)] =
        std::make_unique<EncodedFeed>(kEncodedInboxCapacity, loop_, f != StreamFormat::Mp3);
    feeds[IndexOf(f)] = encoded_[IndexOf(f)].get();
  }
  StreamServerWorker::Callbacks callbacks;
  callbacks.listenerConnected = [this](quint64 id, const QString& address,
                                       std::shared_ptr<const ListenerDetails> details) {
    OnListener(id, address, true, std::move(details));
  };
  callbacks.listenerDisconnected = [this](quint64 id, const QString& address) {
    OnListener(id, address, false);
  };
  callbacks.failed = [this](const QString& text) { QueueLine(failures_, text); };
  callbacks.refused = [this](const QString& line) { QueueLine(refusals_, line); };
  worker_ =
      std::make_unique<StreamServerWorker>(loop_, inbox_, feeds, status_, std::move(callbacks));
}

StreamServer::~StreamServer() {
  Stop();
}

void StreamServer::SetConnectionsPerAddress(int perAddress, const QStringList& exemptAddresses) {
  perAddress_ = std::max(0, perAddress);
  exemptAddresses_ = exemptAddresses;
}

Result StreamServer::Start(quint16 port, int maxClients) {
  Stop();
  const int limit = maxClients > 0 ? std::min(maxClients, kMaxClients) : kMaxClients;
  ConnectionAdmission::Limits admission;
  admission.descriptorLimit = OpenFileLimit(limit);
  admission.perAddress = perAddress_;
  admission.exemptAddresses = exemptAddresses_;
  if (!listener_.Open(port)) {
    qCWarning(lcStreamServer) << "cannot open port" << port << ":" << std::strerror(errno);
    return Result::Fail(QString::fromLatin1(kCannotCreate));
  }
  port_ = listener_.Port();
  StreamServerWorker::SecurePort secure;
  if (securePort_ != 0 && tls_.Current()) {
    if (secureListener_.Open(securePort_)) {
      secureBound_ = secureListener_.Port();
      secure = {&secureListener_, &tls_};
    } else {
      secureError_ = QString::fromLocal8Bit(std::strerror(errno));
      qCWarning(lcStreamServer) << "cannot open the TLS port" << securePort_ << ":" << secureError_;
    }
  }
  acceptingPackets_.store(true, std::memory_order_release);
  for (auto& feed : encoded_) {
    feed->SetAccepting(true);
  }
  worker_->SetLiveGate(liveGate_);
  worker_->PrepareRun();
  thread_.Start("tw-stream", [this, limit, admission = std::move(admission), secure]() mutable {
    worker_->Run(listener_, limit, std::move(admission), secure);
  });
  return Result::Ok();
}

void StreamServer::Stop() {
  acceptingPackets_.store(false, std::memory_order_release);
  for (auto& feed : encoded_) {
    feed->SetAccepting(false);
  }
  if (thread_.Started()) {
    worker_->RequestStop();
    thread_.Join();
  }
  listener_.Close();
  port_ = 0;
  secureListener_.Close();
  secureBound_ = 0;
  secureError_.clear();
  const std::lock_guard lock(listenersMutex_);
  listeners_.clear();
}

void StreamServer::SetLiveGate(LiveGate* gate) {
  liveGate_ = gate;
}

void StreamServer::SetListenersPerThread(int listeners) {
  worker_->SetListenersPerThread(listeners);
}

quint64 StreamServer::SlowListenersDropped() const {
  return worker_->SlowDropped();
}

int StreamServer::ClientCount() const {
  const std::lock_guard lock(listenersMutex_);
  return int(listeners_.size());
}

QStringList StreamServer::ClientAddresses() const {
  const std::lock_guard lock(listenersMutex_);
  QStringList addresses;
  addresses.reserve(qsizetype(listeners_.size()));
  for (const auto& [id, address] : listeners_) {
    addresses.append(address);
  }
  return addresses;
}

void StreamServer::StartSession(const QByteArray& header, int packetSize, int bitsPerSecond) {
  StreamServerInbox::Item item;
  item.kind = StreamServerInbox::Item::Kind::Start;
  item.bytes = header;
  item.packetSize = packetSize;
  item.bitsPerSecond = bitsPerSecond;
  inbox_.Push(std::move(item));
}

void StreamServer::Packet(const QByteArray& packet, qint64 sendTimeMs) {
  if (!acceptingPackets_.load(std::memory_order_acquire)) {
    return;  // nobody to serve; the header of the session is what a later start needs
  }
  StreamServerInbox::Item item;
  item.kind = StreamServerInbox::Item::Kind::Packet;
  item.bytes = packet;
  item.sendTimeMs = sendTimeMs;
  inbox_.Push(std::move(item));
}

void StreamServer::Header(const QByteArray& header) {
  StreamServerInbox::Item item;
  item.kind = StreamServerInbox::Item::Kind::Header;
  item.bytes = header;
  inbox_.Push(std::move(item));
}

void StreamServer::EndSession() {
  StreamServerInbox::Item item;
  item.kind = StreamServerInbox::Item::Kind::End;
  inbox_.Push(std::move(item));
}

void StreamServer::OnListener(quint64 id, const QString& address, bool connected,
                              std::shared_ptr<const ListenerDetails> details) {
  bool post;
  {
    const std::lock_guard lock(listenersMutex_);
    if (connected) {
      listeners_.emplace(id, address);
    } else {
      listeners_.erase(id);
    }
    post = undelivered_.empty() && failures_.empty() && refusals_.empty();
    undelivered_.push_back({id, address, connected, std::move(details)});
  }
  if (post) {
    deliver_.Wake();
  }
}

void StreamServer::DeliverListenerChanges() {
  ListenerChange change;
  std::vector<QString> failures;
  std::vector<QString> refusals;
  {
    // The addresses are handed over under the mutex, so the server thread's strings are seen
    // whole here.
    const std::lock_guard lock(listenersMutex_);
    change.entries.swap(undelivered_);
    failures.swap(failures_);
    refusals.swap(refusals_);
  }
  if (!change.IsEmpty()) {
    emit ListenersChanged(change);
  }
  for (const ListenerChange::Entry& e : change.entries) {
    if (e.connected) {
      emit ListenerConnected(e.address);
    } else {
      emit ListenerDisconnected(e.address);
    }
  }
  for (const QString& line : refusals) {
    emit Refused(line);
  }
  for (const QString& text : failures) {
    emit Failed(text);
  }
}

void StreamServer::QueueLine(std::vector<QString>& queue, const QString& text) {
  bool post;
  {
    const std::lock_guard lock(listenersMutex_);
    post = undelivered_.empty() && failures_.empty() && refusals_.empty();
    queue.push_back(text);
  }
  if (post) {
    deliver_.Wake();
  }
}

}  // namespace tw
