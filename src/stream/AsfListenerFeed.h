#pragma once

#include <QByteArray>
#include <QtGlobal>

#include "stream/AsfRetimer.h"
#include "stream/ListenerFeed.h"

namespace tw {

class StreamServerInbox;

// The Windows Media feed: the encoder's session (its ASF header and packets, through the
// inbox) framed once as MMSH $H/$D/$E chunks. Players that speak MMSH get the chunks as they
// are; a plain HTTP client gets bare ASF, the header and each packet without its chunk prefix.
// The session is what tells that the broadcast runs: the MP3 feed is served only while it is
// open. The session (header and recent packets) survives between runs.
//
// Thread contract: as ListenerFeed's.
class AsfListenerFeed : public ListenerFeed {
 public:
  explicit AsfListenerFeed(StreamServerInbox& inbox) : inbox_(inbox) {}

  bool Open() const { return sessionOpen_; }

  QString FormatName() const override { return QStringLiteral("WMA"); }
  PacketRing& Ring() override { return ring_; }
  bool Drain(const Events& events) override;
  bool IsListenerRequest(const RadioPortRoute::Route& request) const override;
  bool Answer(StreamClient& c, const RadioPortRoute::Route& request,
              const StationStatus& status) override;
  QByteArrayView View(const StreamClient& c, const PacketRing::Chunk& chunk) const override;
  // A WMA listener's packet times counted from its own first packet.
  QByteArrayView WriteView(StreamClient& c, const PacketRing::Chunk& chunk,
                           AsfRetimer& retimer) const override;

 private:
  void OnSessionStart(const QByteArray& header, int packetSize, int bitsPerSecond,
                      const Events& events);
  void OnPacket(const QByteArray& packet);
  // The session's header for the listeners who join from now on (another title on air).
  void OnHeader(const QByteArray& header);
  void OnSessionEnd();

  StreamServerInbox& inbox_;
  bool sessionOpen_ = false;
  QByteArray header_;       // ASF header + 50 Data Object bytes, its length the session's
  QByteArray headerChunk_;  // the same as one $H chunk
  int packetSize_ = 0;
  quint32 nextLocationId_ = 0;
  PacketRing ring_;  // the session's $D chunks and its $E
};

}  // namespace tw
