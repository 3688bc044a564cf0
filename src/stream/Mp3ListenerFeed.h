#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <deque>

#include "stream/ListenerFeed.h"

namespace tw {

class Mp3Feed;

// The MP3 feed (GET /stream.mp3): its encoder's calls come through the Mp3Feed's inbox and
// fill a ring of their own, one chunk of whole frames per offer, so a listener joins on a
// frame boundary; a client that asked for titles gets its ICY blocks put in by its
// interleaver, from the title in effect at each chunk. The encoder runs while the port serves,
// so a new listener gets the head and a burst of the newest frames at once. The ring and the
// title survive between runs, the frames do not.
//
// Thread contract: as ListenerFeed's.
class Mp3ListenerFeed : public ListenerFeed {
 public:
  explicit Mp3ListenerFeed(Mp3Feed& sink);

  QString FormatName() const override { return QStringLiteral("MP3"); }
  PacketRing& Ring() override { return ring_; }
  bool Drain(const Events& events) override;
  void Seal() override;
  void Trim() override;
  bool IsListenerRequest(const RadioPortRoute::Route& request) const override {
    return !request.head;
  }
  bool Answer(StreamClient& c, const RadioPortRoute::Route& request,
              const StationStatus& status) override;
  void ListenerLeft(StreamClient& c) override;
  const QByteArray& TitleAt(quint64 seq) const override;
  bool Starved(const StreamClient& c, Clock::time_point now) const override;
  void EndRun() override;

 private:
  // The title block in effect from the ring's chunk seq on.
  struct TitleMark {
    quint64 seq = 0;
    QByteArray block;
  };

  void OnStart(int kbps);
  void OnFrames(const QByteArray& frames, const Events& events);
  void OnTitle(const QString& title);
  void TrimTitles();
  // Where a new listener starts.
  PacketRing::Position Start() const;

  Mp3Feed& sink_;
  PacketRing ring_;     // chunks of whole frames, no end marker
  QByteArray pending_;  // frames not yet offered, sealed into one chunk at the offer
  quint64 fresh_ = 0;   // the first chunk of the encoder's current stream
  std::deque<TitleMark> titles_;
  Clock::time_point lastFrames_;
  int listeners_ = 0;
};

}  // namespace tw
