#include "stream/ListenerFeed.h"

#include <algorithm>

namespace tw {

namespace {

// How far behind the newest byte a listener may fall (beyond the burst) before it is dropped:
// 10 s of the stream's own rate. Long enough for a listener on a poor line to ride out a stall,
// short enough that a dead or stopped reader is let go soon and that the shared ring stays
// small (about 200 KiB at 128 kbit/s).
constexpr qint64 kMaxLagSeconds = 10;
// The floor of that cap, for very low bitrates.
constexpr qint64 kMinLagBytes = 128 * 1024;

}  // namespace

qint64 ListenerFeed::LagCapFor(int bitsPerSecond) {
  return std::max(kMinLagBytes, kBurstBytes + qint64(bitsPerSecond) / 8 * kMaxLagSeconds);
}

std::shared_ptr<const FeedSnapshot> ListenerFeed::Snapshot() {
  auto snapshot = std::make_shared<FeedSnapshot>();
  snapshot->ring = Ring();
  return snapshot;
}

}  // namespace tw
