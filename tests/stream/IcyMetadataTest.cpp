#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <random>
#include <vector>

#include "stream/IcyInterleaver.h"
#include "stream/IcyMetadataBlock.h"

namespace tw {
namespace {

// The StreamTitle text a player reads from a block (its zero padding stripped).
QByteArray TextOf(const QByteArray& block) {
  EXPECT_FALSE(block.isEmpty());
  EXPECT_EQ(block.size(), 1 + 16 * uchar(block.at(0)));
  QByteArray text = block.sliced(1);
  while (text.endsWith('\0')) {
    text.chop(1);
  }
  return text;
}

TEST(IcyMetadataBlockTest, CarriesTheTrackAsPlayersReadIt) {
  struct Case {
    const char* name;
    QString artist;
    QString title;
    QByteArray want;
  } cases[] = {
      {"artist and title", QStringLiteral("Ария"), QStringLiteral("Штиль"),
       "StreamTitle='\xD0\x90\xD1\x80\xD0\xB8\xD1\x8F - "
       "\xD0\xA8\xD1\x82\xD0\xB8\xD0\xBB\xD1\x8C';"},
      {"title only", QString(), QStringLiteral("Jingle"), "StreamTitle='Jingle';"},
      {"artist only", QStringLiteral("DJ"), QString(), "StreamTitle='DJ';"},
      {"nothing on air", QString(), QString(), "StreamTitle='';"},
      {"a quote never ends the field", QStringLiteral("Guns N' Roses"),
       QStringLiteral("Don't Cry';StreamUrl='x"),
       "StreamTitle='Guns N\xE2\x80\x99 Roses - Don\xE2\x80\x99t "
       "Cry\xE2\x80\x99;StreamUrl=\xE2\x80\x99x';"},
      {"line breaks and controls", QStringLiteral("A\r\nB"),
       QStringLiteral("C\x01"
                      "D\x7F"),
       "StreamTitle='A B - CD';"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextOf(IcyMetadataBlock::ForTrack(c.artist, c.title)), c.want) << c.name;
  }
  EXPECT_EQ(IcyMetadataBlock::Unchanged(), QByteArray(1, '\0'));
  // A text of exactly 16 bytes takes one unit, no empty unit after it.
  EXPECT_EQ(IcyMetadataBlock::ForTrack({}, QStringLiteral("a")).size(), 1 + 16);
}

TEST(IcyMetadataBlockTest, LongTitlesAreCutOnACharacterBoundary) {
  // 3000 two-byte letters: 6000 bytes, more than a block holds.
  const QByteArray block = IcyMetadataBlock::ForTrack(QString(3000, QChar(u'Я')), QString());
  EXPECT_EQ(uchar(block.at(0)), 255);
  const QByteArray text = TextOf(block);
  EXPECT_LE(text.size(), IcyMetadataBlock::kMaxTextBytes);
  EXPECT_TRUE(text.startsWith("StreamTitle='"));
  EXPECT_TRUE(text.endsWith("';"));
  const QByteArray value = text.sliced(13, text.size() - 15);
  EXPECT_EQ(value.size() % 2, 0);
  EXPECT_EQ(QString::fromUtf8(value), QString(value.size() / 2, QChar(u'Я')));
}

// What a player that asked for titles reads from the bytes sent: the MP3 between the blocks,
// and each title announced.
struct PlayerView {
  QByteArray mp3;
  std::vector<QByteArray> titles;  // one per block; "" for a block that says "no change"
  bool wellFormed = true;
};

PlayerView Read(const QByteArray& sent, int metaInt) {
  PlayerView view;
  qsizetype at = 0;
  while (at < sent.size()) {
    const qsizetype run = std::min<qsizetype>(metaInt, sent.size() - at);
    view.mp3 += sent.sliced(at, run);
    at += run;
    if (at == sent.size()) {
      break;
    }
    const qsizetype length = 16 * uchar(sent.at(at));
    if (at + 1 + length > sent.size()) {
      view.wellFormed = false;
      break;
    }
    QByteArray text = sent.sliced(at + 1, length);
    while (text.endsWith('\0')) {
      text.chop(1);
    }
    view.titles.push_back(text);
    at += 1 + length;
  }
  return view;
}

// Sends chunks through an interleaver with a socket that takes writes of the sizes a
// generator gives (whole plans, one byte, or ragged), changing the title where asked.
QByteArray Send(const std::vector<QByteArray>& chunks, int metaInt,
                const std::function<qsizetype(qsizetype)>& accept,
                const std::vector<std::pair<int, QByteArray>>& titleAtChunk) {
  IcyInterleaver icy(metaInt, IcyMetadataBlock::ForTrack({}, QStringLiteral("first")));
  QByteArray sent;
  for (size_t i = 0; i < chunks.size(); ++i) {
    for (const auto& [chunk, block] : titleAtChunk) {
      if (size_t(chunk) == i) {
        icy.SetTitle(block);
      }
    }
    qsizetype offset = 0;
    while (offset < chunks[i].size()) {
      const IcyInterleaver::Plan plan = icy.Next(QByteArrayView(chunks[i]).sliced(offset));
      const qsizetype total = plan.Bytes();
      const qsizetype n = std::min(total, accept(total));
      QByteArray wire;
      for (int p = 0; p < plan.count; ++p) {
        wire += plan.pieces[p].toByteArray();
      }
      sent += wire.first(n);
      offset += icy.Sent(n);
    }
  }
  return sent;
}

TEST(IcyInterleaverTest, BlocksFallEveryMetaIntBytesWhateverTheWrites) {
  std::vector<QByteArray> chunks;
  for (int i = 0; i < 200; ++i) {
    chunks.push_back(QByteArray(417 + (i % 2), char('a' + i % 26)));
  }
  QByteArray all;
  for (const QByteArray& c : chunks) {
    all += c;
  }
  const QByteArray second = IcyMetadataBlock::ForTrack(QStringLiteral("B"), QStringLiteral("b"));
  std::mt19937 random(7);
  struct Case {
    const char* name;
    int metaInt;
    std::function<qsizetype(qsizetype)> accept;
  } cases[] = {
      {"whole plans", 1000, [](qsizetype total) { return total; }},
      {"one byte at a time", 1000, [](qsizetype) { return 1; }},
      {"ragged writes", 1000,
       [&](qsizetype total) { return qsizetype(1 + random() % std::max<qsizetype>(1, total)); }},
      {"interval smaller than a chunk", 100, [](qsizetype total) { return total; }},
      {"interval of the chunk size", 417, [](qsizetype total) { return (total + 1) / 2; }},
      {"the station's interval", 16000, [](qsizetype total) { return total; }},
  };
  for (const Case& c : cases) {
    const QByteArray sent = Send(chunks, c.metaInt, c.accept, {{60, second}, {120, second}});
    const PlayerView view = Read(sent, c.metaInt);
    ASSERT_TRUE(view.wellFormed) << c.name;
    EXPECT_EQ(view.mp3, all) << c.name;
    EXPECT_EQ(qsizetype(view.titles.size()), (all.size() - 1) / c.metaInt) << c.name;
    // The first block names the track; the change is named once, at the first block after
    // it; setting the same title again says nothing new.
    std::vector<QByteArray> named;
    for (const QByteArray& t : view.titles) {
      if (!t.isEmpty()) {
        named.push_back(t);
      }
    }
    ASSERT_EQ(named.size(), 2u) << c.name;
    EXPECT_EQ(named[0], "StreamTitle='first';") << c.name;
    EXPECT_EQ(named[1], "StreamTitle='B - b';") << c.name;
  }
}

TEST(IcyInterleaverTest, PlansPointIntoTheSharedChunk) {
  const QByteArray chunk(5000, 'x');
  const QByteArray block = IcyMetadataBlock::ForTrack({}, QStringLiteral("t"));
  IcyInterleaver icy(3000, block);
  IcyInterleaver::Plan plan = icy.Next(chunk);
  ASSERT_EQ(plan.count, 3);  // [MP3 up to the block][block][the rest]
  EXPECT_EQ(plan.pieces[0].data(), chunk.constData());
  EXPECT_EQ(plan.pieces[0].size(), 3000);
  EXPECT_EQ(plan.pieces[1], QByteArrayView(block));
  EXPECT_EQ(plan.pieces[2].data(), chunk.constData() + 3000);
  EXPECT_EQ(plan.pieces[2].size(), 2000);
  // The socket takes the MP3 and two bytes of the block: the next plan goes on inside it.
  EXPECT_EQ(icy.Sent(3002), 3000);
  plan = icy.Next(QByteArrayView(chunk).sliced(3000));
  ASSERT_EQ(plan.count, 2);
  EXPECT_EQ(plan.pieces[0], QByteArrayView(block).sliced(2));
  EXPECT_EQ(plan.pieces[1].data(), chunk.constData() + 3000);
  EXPECT_EQ(icy.Sent(plan.Bytes()), 2000);
  // Inside the next interval the chunk goes out whole, in one view.
  plan = icy.Next(QByteArrayView(chunk).first(500));
  ASSERT_EQ(plan.count, 1);
  EXPECT_EQ(plan.pieces[0].data(), chunk.constData());

  // A client without titles gets its bytes as they are.
  IcyInterleaver plain(0, {});
  plan = plain.Next(chunk);
  ASSERT_EQ(plan.count, 1);
  EXPECT_EQ(plan.pieces[0].data(), chunk.constData());
  EXPECT_EQ(plan.pieces[0].size(), chunk.size());
  EXPECT_EQ(plain.Sent(1234), 1234);
}

}  // namespace
}  // namespace tw
