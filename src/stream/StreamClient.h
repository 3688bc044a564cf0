#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

#include "platform/net/TlsSocket.h"
#include "stream/IcyInterleaver.h"
#include "stream/ListenerDetails.h"
#include "stream/MmshRequest.h"
#include "stream/PacketRing.h"
#include "stream/RadioPortRoute.h"

namespace tw {

class ListenerFeed;
class LiveSource;

// One connection of the radio port as the stream server serves it: its request, its answer
// and, for a listener, its feed and its place in that feed's ring.
//
// Thread contract: one stream server thread at a time: the first thread while it reads the
// request, then the listener thread it is handed to (with its socket and its TLS session).
struct StreamClient {
  using Clock = std::chrono::steady_clock;
  // Source: a live presenter's client, whose stream the server reads.
  enum class State { Reading, Sending, Lingering, Source };

  quint64 id = 0;
  int fd = -1;
  QString address;
  QString key;  // what the per-address limit counts it by
  Clock::time_point accepted;
  State state = State::Reading;
  RadioPortRoute::Kind route = RadioPortRoute::Kind::Incomplete;
  MmshRequest::Kind kind = MmshRequest::Kind::Incomplete;  // of a Windows route
  QByteArray head;                                         // request bytes so far (Reading only)
  QByteArray preamble;  // response head + session header, sent before any packet
  qsizetype preambleSent = 0;
  ListenerFeed* feed = nullptr;  // the feed it takes packets from (a listener)
  int feedIndex = -1;            // that feed's place among the feeds (FeedSnapshots)
  PacketRing::Position at;       // its place in that feed's ring
  bool writable = true;          // false from EAGAIN until the next EPOLLOUT edge
  bool queued = false;           // on the ready list: hit the per-pass bound with more to write
  bool listener = false;         // counted and reported as a listener
  bool dead = false;
  bool moving = false;                  // admitted, to be handed to a listener thread
  std::size_t listIndex = 0;            // its place in its thread's flat list of listeners
  Clock::time_point deadline;           // for Reading and Lingering; an MP3 listener's first wait
  std::unique_ptr<IcyInterleaver> icy;  // an MP3 listener that asked for titles
  std::optional<quint32> clockBase;     // a WMA listener's: its first packet's send time
  std::unique_ptr<TlsSocket> tls;       // its session, when it came to the secure port
  std::shared_ptr<ListenerDetails> details;  // a listener's, shared with the main thread
  // A live source's sound, its number at the live gate, whether its socket may hold more
  // bytes to read (edge-triggered: it is read again on the next pass) and since when its
  // buffer has stayed full.
  std::shared_ptr<LiveSource> source;
  quint64 sourceId = 0;
  bool sourceMore = false;
  std::optional<Clock::time_point> sourceFullSince;
};

}  // namespace tw
