#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

#include "platform/audio/StreamFormat.h"
#include "stream/PacketRing.h"

namespace tw {

// What the threads that write a feed's listeners read of it: a copy of its ring as it stood at
// one offer (the chunks' bytes are shared, never copied), the titles in effect over it and when
// its encoder last gave bytes. The feed's own thread makes a new one at each offer and hands
// it over whole, so a writing thread never takes a lock per packet and never sees a ring
// being changed. Positions are the ring's sequence numbers, which hold across snapshots.
//
// Thread contract: immutable once made; read by any thread that holds it.
struct FeedSnapshot {
  using Clock = std::chrono::steady_clock;

  // The title block in effect from the ring's chunk seq on.
  struct TitleMark {
    quint64 seq = 0;
    QByteArray block;
  };

  PacketRing ring;
  std::deque<TitleMark> titles;
  QByteArray noTitle;  // before the first mark
  // From when a listener that has waited out its own deadline is let go for want of bytes
  // (an encoder that never came or stopped); none for a feed whose listeners never starve.
  std::optional<Clock::time_point> starvesAt;
  // False once the station has stopped offering the format: its listeners are let go.
  bool offered = true;

  // The title block in effect from chunk seq on, in marks in order of seq.
  static const QByteArray& TitleIn(const std::deque<TitleMark>& marks, quint64 seq,
                                   const QByteArray& none);
  const QByteArray& TitleAt(quint64 seq) const { return TitleIn(titles, seq, noTitle); }
  bool Starved(Clock::time_point deadline, Clock::time_point now) const {
    return starvesAt && now >= deadline && now >= *starvesAt;
  }
};

// Every feed's snapshot, in the stream server's order of its feeds (the Windows Media one
// first, then the encodings by StreamFormat).
inline constexpr std::size_t kListenerFeeds = 1 + kStreamFormats.size();
using FeedSnapshots = std::array<std::shared_ptr<const FeedSnapshot>, kListenerFeeds>;

}  // namespace tw
