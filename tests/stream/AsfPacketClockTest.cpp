#include <gtest/gtest.h>

#include <QByteArray>
#include <QtEndian>
#include <vector>

#include "stream/AsfPacketClock.h"

namespace tw {
namespace {

QByteArray U16(quint16 v) {
  QByteArray b(2, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
QByteArray U32(quint32 v) {
  QByteArray b(4, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
// One payload with 8 bytes of replicated data (media object size, presentation time), the
// form the encoder writes: stream, object number (byte), offset (dword), replicated length.
QByteArray Payload(quint32 presentation, const QByteArray& data, bool withLength) {
  QByteArray p =
      QByteArray("\x01\x00", 2) + U32(0) + '\x08' + U32(quint32(data.size())) + U32(presentation);
  return p + (withLength ? U16(quint16(data.size())) : QByteArray()) + data;
}

struct Case {
  const char* name;
  QByteArray packet;
  std::vector<int> timeAt;  // offsets of the send time and each presentation time
  bool parses = true;
};

std::vector<Case> Cases() {
  // Error correction, multiple payloads with word lengths, padding length in a byte.
  const QByteArray multiple = QByteArray("\x82\x00\x00\x09\x5d\x10", 6) + U32(60000) + U16(139) +
                              '\x82' + Payload(63100, "abc", true) + Payload(63150, "de", true) +
                              QByteArray(16, '\0');
  // No error correction, one payload that runs to the end.
  const QByteArray single =
      QByteArray("\x00\x5d", 2) + U32(60000) + U16(139) + Payload(63100, "abcdef", false);
  // A compressed payload: the offset field holds the presentation time, a delta follows.
  const QByteArray compressed = QByteArray("\x82\x00\x00\x01\x5d", 5) + U32(60000) + U16(139) +
                                '\x81' + QByteArray("\x01\x00", 2) + U32(63100) + '\x01' + '\x10' +
                                U16(4) + QByteArray("\x03xyz", 4);
  return {
      {"the encoder's form", multiple, {6, 6 + 4 + 2 + 1 + 11, 6 + 4 + 2 + 1 + 17 + 3 + 11}},
      {"single payload without error correction", single, {2, 2 + 4 + 2 + 11}},
      {"compressed payload", compressed, {5, 5 + 4 + 2 + 1 + 2}},
      {"cut inside a payload", multiple.first(30), {}, false},
      {"cut before the send time", multiple.first(8), {}, false},
      {"payload longer than the packet", QByteArray(multiple).replace(28, 2, U16(900)), {}, false},
      {"empty", QByteArray(), {}, false},
  };
}

TEST(AsfPacketClockTest, ShiftsTheSendTimeAndEveryPresentationTime) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AsfPacketClock::SendTime(c.packet).has_value(), c.parses);
    QByteArray shifted = c.packet;
    EXPECT_EQ(AsfPacketClock::Shift(shifted.data(), shifted.size(), 60000), c.parses);
    if (!c.parses) {
      EXPECT_EQ(shifted, c.packet) << "a packet that does not parse is left as it was";
      continue;
    }
    EXPECT_EQ(*AsfPacketClock::SendTime(c.packet), 60000u);
    EXPECT_EQ(*AsfPacketClock::SendTime(shifted), 0u);
    QByteArray expected = c.packet;
    for (const int at : c.timeAt) {
      const auto before = qFromLittleEndian<quint32>(c.packet.constData() + at);
      qToLittleEndian<quint32>(before - 60000, expected.data() + at);
    }
    EXPECT_EQ(shifted, expected) << "the times and nothing else";
  }
}

TEST(AsfPacketClockTest, ATimeBeforeTheListenersFirstBecomesZero) {
  QByteArray packet = Cases().front().packet;
  ASSERT_TRUE(AsfPacketClock::Shift(packet.data(), packet.size(), 63120));
  EXPECT_EQ(*AsfPacketClock::SendTime(packet), 0u);
  EXPECT_EQ(qFromLittleEndian<quint32>(packet.constData() + 6 + 4 + 2 + 1 + 11), 0u);
  EXPECT_EQ(qFromLittleEndian<quint32>(packet.constData() + 6 + 4 + 2 + 1 + 17 + 3 + 11), 30u);
}

}  // namespace
}  // namespace tw
