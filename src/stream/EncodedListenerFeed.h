#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <deque>

#include "platform/audio/StreamFormat.h"
#include "stream/ListenerFeed.h"

namespace tw {

class EncodedFeed;

// The feed of one encoding of the mix (GET /stream.mp3, /stream-low.mp3, /stream.aac,
// /stream.opus): its encoder's calls come through the EncodedFeed's inbox and fill a ring of
// their own, one chunk of whole units per offer, so a listener joins on a unit's boundary. For
// MP3 and AAC a client that asked for titles gets its ICY blocks put in by its interleaver,
// from the title in effect at each chunk. An Ogg stream carries its titles itself: each part
// begins with a head (a chunk of its own), and a listener who joins within a part gets that
// part's head before its first page. The ring, the title and the main MP3 encoder survive
// between runs, the frames do not.
//
// Thread contract: as ListenerFeed's.
class EncodedListenerFeed : public ListenerFeed {
 public:
  // What the feed needs to know of its format.
  struct Codec {
    StreamFormat format = StreamFormat::Mp3;
    bool icyTitles = true;  // titles as ICY blocks for a client that asks (not inside Ogg)
    // The first offset of a chunk where a listener may start; -1 when there is none.
    qsizetype (*boundary)(QByteArrayView chunk) = nullptr;
  };
  static Codec CodecOf(StreamFormat format);

  EncodedListenerFeed(EncodedFeed& sink, StreamFormat format);
  QString FormatName() const override;
  int Listeners() const { return listeners_; }

  PacketRing& Ring() override { return ring_; }
  bool Drain(const Events& events) override;
  void Seal() override;
  void Trim() override;
  bool IsListenerRequest(const RadioPortRoute::Route& request) const override {
    return !request.head;
  }
  bool Answer(StreamClient& c, const RadioPortRoute::Route& request,
              const StationStatus& status) override;
  void ListenerLeft() override;
  std::shared_ptr<const FeedSnapshot> Snapshot() override;
  void EndRun() override;
  // Whether the station offers the format now, as the snapshots tell the listener threads.
  void SetOffered(bool on) { offered_ = on; }

 private:
  using TitleMark = FeedSnapshot::TitleMark;

  // The title block in effect from the ring's chunk seq on.
  const QByteArray& TitleAt(quint64 seq) const;

  void OnStart(int kbps);
  void OnFrames(const QByteArray& frames, const Events& events);
  void OnTitle(const QString& title);
  void OnHead(const QByteArray& head);
  // The head a listener who starts at `at` needs before it; empty when none.
  QByteArray HeadFor(const PacketRing::Position& at) const;
  void TrimTitles();
  // Where a new listener starts.
  PacketRing::Position Start() const;

  const Codec codec_;
  EncodedFeed& sink_;
  PacketRing ring_;     // chunks of whole frames, no end marker
  QByteArray pending_;  // frames not yet offered, sealed into one chunk at the offer
  quint64 fresh_ = 0;   // the first chunk of the encoder's current stream
  std::deque<TitleMark> titles_;
  std::deque<TitleMark> heads_;  // the parts' heads (Ogg), each a chunk of its own at seq
  Clock::time_point lastFrames_;
  int listeners_ = 0;
  bool offered_ = true;
};

}  // namespace tw
