#include <gtest/gtest.h>

#include "stream/PacketRing.h"

namespace tw {
namespace {

using Position = PacketRing::Position;

constexpr qint64 kCap = 100;

// Chunks of 40 bytes: chunk n starts at byte 40 n.
PacketRing RingOf(int chunks) {
  PacketRing ring;
  ring.Reset(kCap);
  for (int i = 0; i < chunks; ++i) {
    ring.Append(QByteArray(40, char('a' + i)));
  }
  ring.MarkOffered();
  return ring;
}

// A listener may trail the newest byte offered by the cap, not by one byte more; the end of a
// chunk and the start of the next are the same place; a place in a forgotten chunk is lost; the
// bytes appended since the last offer count for neither, however many (the listener has not had
// the time to take them).
TEST(PacketRingTest, LagIsMeasuredInBytesBehindTheNewestOfferedUpToTheCap) {
  struct Case {
    const char* what;
    int chunks;  // 40 bytes each, offered
    int later;   // 40 bytes each, appended after the offer
    bool trim;
    Position at;
    bool lagging;
  };
  const Case cases[] = {
      {"at the oldest byte, 120 behind", 3, 0, false, {0, 0}, true},
      {"101 behind", 3, 0, false, {0, 19}, true},
      {"exactly the cap behind", 3, 0, false, {0, 20}, false},
      {"the end of a chunk", 3, 0, false, {0, 40}, false},
      {"the start of the next", 3, 0, false, {1, 0}, false},
      {"caught up", 3, 0, false, {3, 0}, false},
      {"in a chunk trimmed away", 4, 0, true, {0, 39}, true},
      {"kept but 120 behind", 4, 0, true, {1, 0}, true},
      {"kept and at the cap", 4, 0, true, {1, 20}, false},
      {"at the cap of the offer, far behind the newest", 3, 5, false, {0, 20}, false},
      {"and still there after a trim", 3, 5, true, {0, 20}, false},
      {"past the cap of the offer", 3, 5, true, {0, 19}, true},
  };
  for (const Case& c : cases) {
    PacketRing ring = RingOf(c.chunks);
    for (int i = 0; i < c.later; ++i) {
      ring.Append(QByteArray(40, 'x'));
    }
    if (c.trim) {
      ring.Trim();
    }
    EXPECT_EQ(ring.IsLagging(c.at), c.lagging) << c.what;
  }
}

// Trimming forgets exactly the chunks no listener within the cap can still be in.
TEST(PacketRingTest, TrimKeepsEveryChunkAListenerWithinTheCapMayStandIn) {
  struct Case {
    int chunks;
    quint64 base;
  };
  // 3 chunks: the first ends 80 behind (kept); 4: 120 behind (gone), the second 80 (kept);
  // 6: the first three end 200, 160, 120 behind.
  const Case cases[] = {{0, 0}, {1, 0}, {3, 0}, {4, 1}, {6, 3}};
  for (const Case& c : cases) {
    PacketRing ring = RingOf(c.chunks);
    ring.Trim();
    EXPECT_EQ(ring.BaseSeq(), c.base) << c.chunks;
    EXPECT_EQ(ring.EndSeq(), quint64(c.chunks)) << c.chunks;
    if (ring.BaseSeq() < ring.EndSeq()) {
      EXPECT_EQ(ring.At(ring.BaseSeq()).startByte, qint64(40 * c.base));
    }
  }
}

TEST(PacketRingTest, BurstStartsAtWholeChunksNeverBeforeASessionEnd) {
  struct Case {
    const char* what;
    qint64 burst;
    bool endMarkerLast;
    quint64 start;
  };
  const Case cases[] = {
      {"no burst", 0, false, 4},
      {"short of one chunk", 39, false, 4},
      {"one chunk exactly", 40, false, 3},
      {"two and a half", 100, false, 2},
      {"more than the ring", 1000, false, 0},
      {"a session that ended", 1000, true, 5},
  };
  for (const Case& c : cases) {
    PacketRing ring = RingOf(4);
    if (c.endMarkerLast) {
      ring.Append(QByteArray(4, 'E'), true);
    }
    EXPECT_EQ(ring.BurstStart(c.burst), c.start) << c.what;
  }
}

// A new session forgets the chunks but never reuses a number, so a listener of the old one
// is lost, never placed in the new one.
TEST(PacketRingTest, ResetGoesOnCountingSoAnOldPlaceIsLost) {
  PacketRing ring = RingOf(3);
  ring.Reset(kCap);
  EXPECT_EQ(ring.BaseSeq(), 3u);
  EXPECT_EQ(ring.EndSeq(), 3u);
  EXPECT_TRUE(ring.IsLagging({2, 0}));
  ring.Append(QByteArray(10, 'n'));
  EXPECT_EQ(ring.At(3).startByte, 0);
  EXPECT_FALSE(ring.IsLagging({3, 0}));
}

}  // namespace
}  // namespace tw
