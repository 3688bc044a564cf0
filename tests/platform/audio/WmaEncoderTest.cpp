#include <gtest/gtest.h>

#include <QJsonArray>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/AsfPacketSplitter.h"
#include "platform/audio/WmaEncoder.h"
#include "support/EngineTestSupport.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

const QByteArray kAsfHeaderGuid = QByteArray::fromHex("3026B2758E66CF11A6D900AA0062CE6C");

const QByteArray kFilePropertiesGuid = QByteArray::fromHex("A1DCAB8C47A9CF118EE400C00C205365");

quint32 Le32(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (int i = 3; i >= 0; --i) {
    v = (v << 8) | quint8(b[at + i]);
  }
  return v;
}

// Encodes `seconds` of a sine per channel (hz for the first channel, hz2 for the second) in
// blocks of 100 ms.
Result EncodeTone(WmaEncoder& e, int hz, double seconds, AudioFormat format = {44100, 2},
                  int hz2 = 0) {
  const int rate = format.sampleRate;
  const size_t ch = size_t(format.channels);
  const int block = rate / 10;
  std::vector<float> buf(size_t(block) * ch);
  long long t = 0;
  for (int b = 0; b < int(seconds * 10); ++b) {
    for (int i = 0; i < block; ++i, ++t) {
      for (size_t c = 0; c < ch; ++c) {
        const int f = c == 1 && hz2 > 0 ? hz2 : hz;
        buf[size_t(i) * ch + c] =
            float(0.5 * std::sin(2 * std::numbers::pi * f * double(t) / rate));
      }
    }
    if (Result r = e.Write(buf.data(), block); !r) {
      return r;
    }
  }
  return e.Finish();
}

StreamAttributes Attributes(const QString& track) {
  return {
      u"Радио Тест"_s, u"Описание станции"_s, u"http://example.org/"_s, u"Версия 1.2"_s, u"0.7"_s,
      track,           u"Последние новости"_s};
}

TEST(WmaEncoder, WritesOneFixedHeaderAndWholePacketsThatPlayersRead) {
  test::CapturingSink sink;
  for (const QString& track : {QString(), u"Artist - A much longer title of a track"_s}) {
    WmaEncoder e;
    ASSERT_TRUE(e.Open({44100, 2}, {128000}, Attributes(track), sink).ok());
    ASSERT_TRUE(EncodeTone(e, 440, 3.0).ok());
  }
  const auto sessions = sink.Sessions();
  ASSERT_EQ(sessions.size(), 2u);
  for (const auto& s : sessions) {
    EXPECT_TRUE(s.header.startsWith(kAsfHeaderGuid));
    EXPECT_EQ(s.packetSize, WmaEncoder::kPacketSize);
    EXPECT_EQ(s.bitsPerSecond, 128000);
    EXPECT_TRUE(s.ended);
    // 3 s at 128 kbit/s in 3200-byte packets: about 15 of them.
    EXPECT_GE(s.packets.size(), 13u);
    EXPECT_LE(s.packets.size(), 20u);
    qint64 last = -1;
    for (size_t i = 0; i < s.packets.size(); ++i) {
      EXPECT_EQ(s.packets[i].size(), s.packetSize) << i;
      EXPECT_GE(s.sendTimes[i], last) << i;
      last = s.sendTimes[i];
    }
    // A live stream: the broadcast flag is set and every packet has the session's size.
    const qsizetype props = s.header.indexOf(kFilePropertiesGuid);
    ASSERT_GT(props, 0);
    EXPECT_EQ(Le32(s.header, props + 88) & 1, 1u);
    EXPECT_EQ(Le32(s.header, props + 92), quint32(s.packetSize));
    EXPECT_EQ(Le32(s.header, props + 96), quint32(s.packetSize));
    // The data object's 50 bytes close the header: its size field says 50, no packets yet.
    const QByteArray dataStart = s.header.right(AsfPacketSplitter::kDataObjectStart);
    EXPECT_EQ(quint8(dataStart[16]), 50);
  }

  const QString path = test::SharedTones().dir + u"/encoded.asf"_s;
  test::WriteBytes(path, sink.File());
  const QJsonObject probe = test::Probe(path);
  const QJsonObject stream = probe[u"streams"_s].toArray().at(0).toObject();
  EXPECT_EQ(stream[u"codec_name"_s].toString(), u"wmav2"_s);
  EXPECT_EQ(stream[u"sample_rate"_s].toString(), u"44100"_s);
  const QJsonObject tags = probe[u"format"_s].toObject()[u"tags"_s].toObject();
  EXPECT_EQ(tags[u"artist"_s].toString(), u"Радио Тест"_s);
  EXPECT_EQ(tags[u"title"_s].toString(), u"Описание станции"_s);
  EXPECT_EQ(tags[u"album"_s].toString(), u"http://example.org/"_s);
  EXPECT_EQ(tags[u"genre"_s].toString(), u"Версия 1.2"_s);
  EXPECT_EQ(tags[u"WM/Year"_s].toString(), u"0.7"_s);
  EXPECT_EQ(tags[u"track"_s].toString(), u"Artist - A much longer title of a track"_s);
  EXPECT_EQ(tags[u"copyright"_s].toString(), u"Последние новости"_s);

  const std::vector<float> decoded = test::DecodeWithFfmpeg(path, 44100);
  EXPECT_NEAR(double(decoded.size()) / 44100, 3.0, 0.3);
  EXPECT_NEAR(test::ToneFrequency(decoded, 44100, 0.5, 2.5), 440, 440 * 0.01);
  // Both channels folded to mono at -3 dB each: the RMS of one channel times the square root of 2.
  EXPECT_NEAR(test::Rms(decoded, 44100, 0.5, 2.5), 0.5, 0.05);
}

// Each channel keeps its own tone at every kind of format: mono and stereo, low and high rates.
TEST(WmaEncoder, EachChannelKeepsItsTone) {
  struct Case {
    AudioFormat format;
    int bps;
    int leftHz, rightHz;
  };
  const Case cases[] = {
      {{44100, 2}, 128000, 440, 660},
      {{48000, 2}, 192000, 500, 1000},
      {{22050, 1}, 32000, 440, 0},
      {{8000, 1}, 24000, 300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.sampleRate);
    test::CapturingSink sink;
    WmaEncoder e;
    ASSERT_TRUE(e.Open(c.format, {c.bps}, {}, sink).ok());
    ASSERT_TRUE(EncodeTone(e, c.leftHz, 2.0, c.format, c.rightHz).ok());
    const QString path = test::SharedTones().dir + u"/channels.asf"_s;
    test::WriteBytes(path, sink.File());
    const int rate = c.format.sampleRate;
    for (int ch = 0; ch < c.format.channels; ++ch) {
      const std::vector<float> heard = test::DecodeWithFfmpeg(path, rate, ch);
      const int hz = ch == 0 ? c.leftHz : c.rightHz;
      EXPECT_NEAR(test::ToneFrequency(heard, rate, 0.5, 1.8), hz, hz * 0.01) << "channel " << ch;
    }
  }
}

// However long the news, the header stays small enough for a listener's client.
TEST(WmaEncoder, LongAttributesAreCutToKeepTheHeaderSmall) {
  StreamAttributes long_;
  for (QString* a : {&long_.artist, &long_.title, &long_.album, &long_.genre, &long_.year,
                     &long_.track, &long_.comment}) {
    *a = QString(20000, u'Ж');
  }
  test::CapturingSink sink;
  WmaEncoder e;
  ASSERT_TRUE(e.Open({44100, 2}, {128000}, long_, sink).ok());
  ASSERT_TRUE(EncodeTone(e, 440, 1.0).ok());
  ASSERT_EQ(sink.Sessions().size(), 1u);
  EXPECT_LE(sink.Sessions()[0].header.size(), 65527);
  const QString path = test::SharedTones().dir + u"/long.asf"_s;
  test::WriteBytes(path, sink.File());
  const QJsonObject tags = test::Probe(path)[u"format"_s].toObject()[u"tags"_s].toObject();
  EXPECT_EQ(tags[u"copyright"_s].toString(), QString(WmaEncoder::kMaxAttributeLength, u'Ж'));
}

TEST(WmaEncoder, SameSettingsGiveTheSameHeaderLength) {
  test::CapturingSink sink;
  for (int i = 0; i < 2; ++i) {
    WmaEncoder e;
    ASSERT_TRUE(e.Open({22050, 1}, {32000}, Attributes(u"x"_s), sink).ok());
    ASSERT_TRUE(EncodeTone(e, 300, 0.5, {22050, 1}).ok());
  }
  const auto sessions = sink.Sessions();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].header, sessions[1].header);
}

// Another title on air gives a header for the listeners who join later: the session's length
// whatever the title's (a player that described the stream with the old header plays with
// the new one), read with the session's packets as one stream carrying the new title. The
// session's own attributes give back the session's header, byte for byte.
TEST(WmaEncoder, RetitledHeadersKeepTheSessionsLengthAndPackets) {
  struct Case {
    const char* name;
    QString track;
    QString heard;  // what a reader finds as the track
  } cases[] = {
      {"a show", u"anna - Утро с Анной"_s, u"anna - Утро с Анной"_s},
      {"no title", QString(), QString()},
      {"longest", QString(30000, u'Ж'), QString(WmaEncoder::kMaxAttributeLength, u'Ж')},
      {"back", u"Artist - Title"_s, u"Artist - Title"_s},
      {"the same again", u"Artist - Title"_s, u"Artist - Title"_s},
  };
  test::CapturingSink sink;
  WmaEncoder e;
  ASSERT_TRUE(e.Open({44100, 2}, {128000}, Attributes(u"Artist - Title"_s), sink).ok());
  for (const Case& c : cases) {
    ASSERT_TRUE(e.Retitle(c.track).ok()) << c.name;
  }
  ASSERT_TRUE(EncodeTone(e, 440, 1.0).ok());
  const test::CapturingSink::Session s = sink.Sessions().at(0);
  // One header for each change of title, none for the same one again.
  ASSERT_EQ(s.laterHeaders.size(), 4u);
  EXPECT_EQ(s.laterHeaders.back(), s.header);
  for (std::size_t i = 0; i < s.laterHeaders.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const QByteArray& header = s.laterHeaders[i];
    EXPECT_EQ(header.size(), s.header.size());
    EXPECT_TRUE(header.endsWith(s.header.right(AsfPacketSplitter::kDataObjectStart)));
    QByteArray file = header;
    for (const QByteArray& p : s.packets) {
      file += p;
    }
    const QString path = test::SharedTones().dir + u"/retitled.asf"_s;
    test::WriteBytes(path, file);
    const QJsonObject probe = test::Probe(path);
    const QJsonObject tags = probe[u"format"_s].toObject()[u"tags"_s].toObject();
    EXPECT_EQ(tags[u"track"_s].toString(), cases[i].heard);
    EXPECT_EQ(tags[u"artist"_s].toString(), u"Радио Тест"_s);
    const std::vector<float> decoded = test::DecodeWithFfmpeg(path, 44100);
    EXPECT_NEAR(double(decoded.size()) / 44100, 1.0, 0.3);
  }
}

TEST(AsfPacketSplitter, KeepsWholePacketsAndDropsTheTrailer) {
  test::CapturingSink sink;
  AsfPacketSplitter split(sink, 10, 1000);
  QByteArray header = kAsfHeaderGuid;
  header += QByteArray::fromHex("1e00000000000000");  // object size 30 + 6 bytes
  header += QByteArray(6, '\0');
  QByteArray dataStart(50, 'd');
  // Two packets: error correction 82 00 00, flags 0x08 (padding length in a byte),
  // properties, padding, then the send time 0x01020304.
  const QByteArray packet = QByteArray::fromHex("820000085d0004030201");
  QByteArray stream = header + dataStart + packet + packet;
  // Feed it in ragged pieces, as an I/O buffer would.
  for (qsizetype at = 0; at < stream.size(); at += 7) {
    ASSERT_TRUE(
        split.Write(stream.constData() + at, std::min<qsizetype>(7, stream.size() - at)).ok());
  }
  split.BeginTrailer();
  const QByteArray trailer = packet + QByteArray("$E\x08\x00index...", 12);
  ASSERT_TRUE(split.Write(trailer.constData(), trailer.size()).ok());
  split.Finish();
  const auto s = sink.Sessions();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].header, header + dataStart);
  EXPECT_EQ(s[0].packets.size(), 3u);
  EXPECT_TRUE(s[0].ended);
  EXPECT_EQ(AsfPacketSplitter::SendTimeMs(packet), 0x01020304);

  test::CapturingSink other;
  AsfPacketSplitter notAsf(other, 10, 1000);
  EXPECT_FALSE(notAsf.Write(QByteArray(64, 'x').constData(), 64).ok());
}

}  // namespace
}  // namespace tw
