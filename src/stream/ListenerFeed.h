#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>

#include "stream/FeedSnapshot.h"
#include "stream/PacketRing.h"
#include "stream/RadioPortRoute.h"
#include "stream/StationStatus.h"
#include "stream/StreamClient.h"

namespace tw {

class AsfRetimer;

// One format the radio port serves (the Windows Media session as MMSH and bare ASF; the MP3
// encoding of the same mix with ICY titles): it drains its encoder's calls into a ring of
// chunks framed once for all its listeners, answers the requests for it, and knows which
// bytes of a chunk a kind of client gets. The stream server keeps the connections, the ring
// positions, the lag cap's checks, the limits and the writing; a feed never touches a socket.
// The threads that write the listeners read the feed's snapshot (Snapshot), never the ring.
//
// Thread contract: the stream server's first thread (the owner's thread between runs), except
// View and WriteView, which the writing threads call at any time: they read nothing of the
// feed's own state.
class ListenerFeed {
 public:
  using Clock = std::chrono::steady_clock;

  // A new listener first gets up to this much of the most recent bytes, so a player fills its
  // buffer (3.1 s of preroll in the Windows Media header) in a moment instead of waiting for it
  // live: about 4 s at 128 kbit/s, the same burst a common relay sends by default.
  static constexpr qint64 kBurstBytes = 64 * 1024;
  // The lag cap of a feed of this rate: the burst plus 10 s of the rate, at least 128 KiB.
  static qint64 LagCapFor(int bitsPerSecond);

  // What the feed asks of the server while it drains its inbox.
  struct Events {
    std::function<void()> newSession;  // every listener of the old one must go first
    std::function<void()> failed;      // the session cannot be served
    std::function<void()> offerNow;    // listeners wait for these first bytes: no offer interval
  };

  virtual ~ListenerFeed() = default;

  // The format its listeners take, as the window names it ("WMA", "MP3").
  virtual QString FormatName() const { return {}; }

  virtual PacketRing& Ring() = 0;
  // Drains the encoder's calls; true when the ring got bytes to offer.
  virtual bool Drain(const Events& events) = 0;
  // Before each offer: what is held back goes into the ring.
  virtual void Seal() {}
  // After each offer: forgets what no listener can still need.
  virtual void Trim() { Ring().Trim(); }
  // A copy of the ring as it stands, for the threads that write the listeners.
  virtual std::shared_ptr<const FeedSnapshot> Snapshot();

  // Whether the request makes a listener of this feed (not a head or header request).
  virtual bool IsListenerRequest(const RadioPortRoute::Route& request) const = 0;
  // Sets the client's answer (c.preamble) and, for a listener, its place (c.at) and format
  // state; true when it became a listener (then ListenerLeft is called when it goes).
  virtual bool Answer(StreamClient& c, const RadioPortRoute::Route& request,
                      const StationStatus& status) = 0;
  virtual void ListenerLeft() {}
  // The bytes of a chunk this client gets.
  virtual QByteArrayView View(const StreamClient& c, const PacketRing::Chunk& chunk) const {
    Q_UNUSED(c);
    return QByteArrayView(chunk.bytes);
  }
  // The bytes of the chunk as this client's write sends them: View's, or a copy of the same
  // size made for this client alone in the writing thread's retimer (valid until its next
  // Begin).
  virtual QByteArrayView WriteView(StreamClient& c, const PacketRing::Chunk& chunk,
                                   AsfRetimer& retimer) const {
    Q_UNUSED(retimer);
    return View(c, chunk);
  }
  // After a run's clients are closed.
  virtual void EndRun() {}
};

}  // namespace tw
