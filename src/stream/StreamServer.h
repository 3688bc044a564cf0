#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Result.h"
#include "platform/audio/AsfStreamSink.h"
#include "platform/net/EpollLoop.h"
#include "platform/net/TcpListener.h"
#include "platform/net/TlsContextBox.h"
#include "platform/system/MainThreadWake.h"
#include "platform/system/WorkerThread.h"
#include "stream/EncodedFeed.h"
#include "stream/ListenerChange.h"
#include "stream/StationStatus.h"
#include "stream/StationStatusBox.h"
#include "stream/StreamServerInbox.h"

namespace tw {

class LiveGate;
class StreamServerWorker;

// The radio port: serves the encoder's live ASF stream to listeners over the Windows Media HTTP
// streaming protocol (mms:// in players that fall back to HTTP, mmsh:// in FFmpeg-based ones),
// and as bare ASF to any other HTTP client; beside it the other encodings of the same mix on
// /stream.mp3, /stream-low.mp3, /stream.aac (with ICY titles when asked) and /stream.opus, the
// listen page for browsers on / and its /status.json. The server runs on threads of its own: one
// that accepts and admits, and listener threads that fan the streams out; see StreamServerWorker
// for how clients are served and when a slow one is dropped.
//
// Thread contract:
// - Start, Stop, the destructor and Port: the thread the server lives on (the main thread).
//   Start binds synchronously and returns at once; Stop joins the server thread, which closes
//   every client first (a few milliseconds) and reports each closed listener as disconnected
//   (those signals arrive after Stop returns).
// - StartSession, Packet, Header, EndSession (AsfStreamSink): the audio engine thread, and the end
// of a
//   session also from the main thread. They never wait for the server: each hands its bytes
//   to the inbox (a short mutex between the callers only) and wakes the server thread.
//   Packets arriving while the server is stopped are dropped; a session started before Start
//   is kept and served once the server runs.
// - Sink(format): handed to that encoding on the main thread; its calls come on the encoder's
//   thread and never wait (see EncodedFeed). Frames arriving while the server is stopped are
//   dropped.
// - PublishStatus: the main thread, whenever the station's status changes (see
//   StationStatusBox); the server thread reads the latest for each answer that tells of it.
// - ClientCount, ClientAddresses: any thread (a short mutex shared with the server thread,
//   never held across I/O).
// - The signals are emitted on the server object's own thread: the server thread gathers the
//   listeners that came and went under the mutex and wakes this thread whenever the gathered
//   list was empty, so a storm of connections reaches the main thread as a few changes.
class StreamServer : public QObject, public AsfStreamSink {
  Q_OBJECT
 public:
  // The listener limit 0 means no limit: the descriptors the process may hold bound it (a
  // connection refused for them is shed, see the worker). A larger limit is held here: far
  // more listeners than a process has descriptors for, and small enough that the server's
  // counts beyond the limit never overflow.
  static constexpr int kMaxClients = 1000000;

  explicit StreamServer(QObject* parent = nullptr);
  ~StreamServer() override;

  // The connections one host may hold on the radio port (0: no limit, the default) and the
  // addresses not limited; in force from the next Start. Whatever the limits, the listeners
  // never take the descriptors the station keeps back for its own files and sockets (see
  // ConnectionAdmission).
  void SetConnectionsPerAddress(int perAddress, const QStringList& exemptAddresses);
  // The port that serves the same HTTP answers and streams over TLS (0: none), opened by the
  // next Start beside the radio port when a context is set by then. The context may change at
  // any time: the connections accepted after it use the new one, the others keep theirs.
  void SetSecurePort(quint16 port) { securePort_ = port; }
  void SetTlsContext(std::shared_ptr<const TlsContext> context) { tls_.Set(std::move(context)); }
  // The secure port bound by the last Start; 0 while stopped, when none is set or it could not
  // be opened (the radio port serves anyway).
  quint16 SecurePort() const { return secureBound_; }
  // Why the last Start could not open the secure port; empty when it did or was not asked to.
  const QString& SecurePortError() const { return secureError_; }

  // Where live presenters' source requests go (null: refused); in force from the next Start.
  void SetLiveGate(LiveGate* gate);
  // How many listeners each listener thread takes before the next thread starts (at most one
  // per core beside the thread that accepts); in force from the next Start.
  void SetListenersPerThread(int listeners);

  // Opens the radio port on every interface (IPv6 and IPv4) and starts serving. maxClients 0
  // means no limit. Fails with "Cannot create file" when the port cannot be opened.
  // A running server is stopped first.
  Result Start(quint16 port, int maxClients);
  void Stop();
  bool IsRunning() const { return thread_.Started(); }
  // The port actually bound (useful after Start(0, ...)); 0 while stopped.
  quint16 Port() const { return port_; }

  // Listeners: play, bare-ASF and encoded-stream clients (a header request, the listen page and its
  // status are not listeners).
  int ClientCount() const;
  // Their addresses in order of connection; an IPv4 listener is shown dotted, also when it came
  // in on the IPv6 socket.
  QStringList ClientAddresses() const;

  void StartSession(const QByteArray& header, int packetSize, int bitsPerSecond) override;
  void Packet(const QByteArray& packet, qint64 sendTimeMs) override;
  void Header(const QByteArray& header) override;
  void EndSession() override;

  // Listeners dropped as too slow since the server was made (any thread).
  quint64 SlowListenersDropped() const;
  // Sink calls lost because the inbox was full (a stalled server thread).
  quint64 DroppedSinkCalls() const { return inbox_.Dropped(); }

  // A format's feed: attach it to that encoding of the mix for the broadcast's run.
  EncodedStreamSink& Sink(StreamFormat f) { return *encoded_[IndexOf(f)]; }
  EncodedStreamSink& Mp3Sink() { return Sink(StreamFormat::Mp3); }
  // A format's listeners now (any thread).
  int ClientCountOf(StreamFormat f) const { return encoded_[IndexOf(f)]->Listeners(); }
  void PublishStatus(const StationStatus& status) { status_.Publish(status); }

 signals:
  // Every listener that came or went since the last change, in order.
  void ListenersChanged(const tw::ListenerChange& change);
  // The same, one listener at a time, right after ListenersChanged.
  void ListenerConnected(const QString& address);
  void ListenerDisconnected(const QString& address);
  // The output failed while serving: "Windows Media output error.". The server thread has
  // ended; call Stop().
  void Failed(const QString& text);
  // Connections refused for a limit: a line for the station's report, at most one a minute of
  // each kind.
  void Refused(const QString& line);

 private:
  void OnListener(quint64 id, const QString& address, bool connected,
                  std::shared_ptr<const ListenerDetails> details = {});
  void DeliverListenerChanges();
  // Server thread: queues a failure or refusal line for this thread.
  void QueueLine(std::vector<QString>& queue, const QString& text);

  EpollLoop loop_;  // the server thread's; the inbox sets its wake-up
  StreamServerInbox inbox_;
  std::array<std::unique_ptr<EncodedFeed>, kStreamFormats.size()> encoded_;
  StationStatusBox status_;
  MainThreadWake deliver_;  // the server thread's wake-up of this one for listener changes
  std::unique_ptr<StreamServerWorker> worker_;
  LiveGate* liveGate_ = nullptr;
  WorkerThread thread_;
  TcpListener listener_;
  quint16 port_ = 0;
  TcpListener secureListener_;
  TlsContextBox tls_;
  quint16 securePort_ = 0;
  quint16 secureBound_ = 0;
  QString secureError_;
  int perAddress_ = 0;
  QStringList exemptAddresses_;
  std::atomic<bool> acceptingPackets_{false};

  mutable std::mutex listenersMutex_;
  std::map<quint64, QString> listeners_;            // by client id, so in order of connection
  std::vector<ListenerChange::Entry> undelivered_;  // under the mutex: not yet delivered
  std::vector<QString> failures_;                   // under the mutex: not yet delivered
  std::vector<QString> refusals_;                   // under the mutex: not yet delivered
};

}  // namespace tw
