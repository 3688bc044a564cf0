#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/Result.h"
#include "platform/audio/AsfStreamSink.h"
#include "platform/audio/EncodedStreamSink.h"
#include "platform/audio/StreamFormat.h"
#include "stream/ListenerChange.h"
#include "stream/StationStatus.h"

namespace tw {

// The network side of the stream output: a server on the radio port that takes the
// encoder's session through its sink and fans it out to listeners.
//
// Thread contract: Start, Stop and the getters are called on the main thread and never
// block for long; Sink() is handed to the audio engine, whose thread calls it (see
// AsfStreamSink), and SinkOf(format) to that encoding, whose thread calls it (see
// EncodedStreamSink). The signals are emitted on the main thread; addresses are dotted IPv4.
class StreamOutput : public QObject {
  Q_OBJECT
 public:
  // The failure of a port that cannot be opened.
  static constexpr char16_t kCannotCreate[] = u"Cannot create file";
  // The ports a station may publish: 0 (a port of the system's choosing) is for tools only.
  static constexpr int kFirstPort = 1;
  static constexpr int kLastPort = 65535;

  using QObject::QObject;
  ~StreamOutput() override = default;

  // Opens the port; fails with "Cannot create file" when it cannot be opened (a port outside
  // 0..65535 included). maxClients 0 is no limit.
  virtual Result Start(int port, int maxClients) = 0;
  virtual void Stop() = 0;
  virtual AsfStreamSink& Sink() = 0;
  // The sink of one encoding of the same mix, for the broadcast's run; null when the output
  // serves no such stream.
  virtual EncodedStreamSink* SinkOf(StreamFormat format) {
    Q_UNUSED(format);
    return nullptr;
  }
  // What the output tells browsers and MP3 players about the station, whenever it changes.
  virtual void PublishStatus(const StationStatus& status) { Q_UNUSED(status); }
  virtual int ClientCount() const = 0;
  // Of those, the listeners of one encoded stream.
  virtual int ClientCountOf(StreamFormat format) const {
    Q_UNUSED(format);
    return 0;
  }
  // The listeners' dotted IPv4 addresses, in order of connection.
  virtual QStringList ClientAddresses() const = 0;

 signals:
  // The listeners that came and went since the last change, in order (one change per batch
  // of the server's).
  void ListenersChanged(const tw::ListenerChange& change);
  // The same one listener at a time.
  void ListenerConnected(const QString& address);
  void ListenerDisconnected(const QString& address);
  // Writing to the listeners failed for good ("Windows Media output error.").
  void Failed(const QString& message);
};

}  // namespace tw
