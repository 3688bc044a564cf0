#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <set>

#include "stream/Mp3FrameSync.h"
#include "stream/Mp3Tone.h"

namespace tw {
namespace {

// A frame: its header, then zero bytes up to the length the header gives.
QByteArray Frame(quint32 header, int length) {
  QByteArray frame(length, '\0');
  frame[0] = char(header >> 24);
  frame[1] = char(header >> 16);
  frame[2] = char(header >> 8);
  frame[3] = char(header);
  return frame;
}

constexpr quint32 k128 = 0xFFFB9000;        // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz
constexpr quint32 k128Padded = 0xFFFB9200;  // the same with its padding byte
constexpr quint32 kMpeg2At64 = 0xFFF38000;  // MPEG-2 Layer III, 64 kbit/s, 22.05 kHz
constexpr quint32 kFreeBitrate = 0xFFFB0000;
constexpr quint32 kLayerII = 0xFFFD9000;
constexpr quint32 kReservedRate = 0xFFFB9C00;
constexpr quint32 kAt48k = 0xFFFB9400;  // 128 kbit/s at 48 kHz: another stream

TEST(Mp3FrameSyncTest, FrameLengths) {
  struct Case {
    quint32 header;
    int want;
  } cases[] = {{k128, 417},        {k128Padded, 418},
               {kMpeg2At64, 208},  {kAt48k, 384},
               {kFreeBitrate, 0},  {kLayerII, 0},
               {kReservedRate, 0}, {0xFFFB9002, 0} /* reserved emphasis */,
               {0x7FFB9000, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mp3FrameSync::FrameLength(Frame(c.header, 4), 0), c.want) << std::hex << c.header;
  }
  EXPECT_EQ(Mp3FrameSync::FrameLength(QByteArray("\xFF\xFB\x90", 3), 0), 0);
}

TEST(Mp3FrameSyncTest, FindsTheNextConfirmedBoundary) {
  // Three frames whose payloads hold what looks like sync words: a boundary must be confirmed
  // by the frame that follows it.
  QByteArray first = Frame(k128, 417);
  first[100] = char(0xFF);
  first[101] = char(0xFB);
  first[102] = char(0x90);  // a false header: its "next frame" lands in the middle of nothing
  const QByteArray second = Frame(k128Padded, 418);
  const QByteArray third = Frame(k128, 417);
  const QByteArray stream = first + second + third;
  const qsizetype b1 = first.size();
  const qsizetype b2 = b1 + second.size();

  struct Case {
    const char* name;
    QByteArray data;
    qsizetype from;
    qsizetype want;
  } cases[] = {
      {"at a boundary", stream, 0, 0},
      {"past the false header inside a frame", stream, 1, b1},
      {"just before a boundary", stream, b1 - 1, b1},
      {"the last frame ends the data", stream, b2, b2},
      {"past the last frame", stream, b2 + 1, -1},
      {"negative offset", stream, -5, 0},
      {"a frame running past the end", stream.first(b2 + 100), b1 + 1, -1},
      {"junk before the first frame", QByteArray(37, char(0xFF)) + stream, 0, 37},
      {"next header of another stream", Frame(k128, 417) + Frame(kAt48k, 384), 0, 417},
      {"MPEG-2 frames", Frame(kMpeg2At64, 208) + Frame(kMpeg2At64, 208), 3, 208},
      {"empty", QByteArray(), 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mp3FrameSync::FindBoundary(c.data, c.from), c.want) << c.name;
  }
}

// Noise encoded by LAME (through ffmpeg) at the station's settings: its frames are full of
// 0xFF bytes and header look-alikes, which the boundary search must step over.
TEST(Mp3FrameSyncTest, LandsOnTheFramesOfARealStream) {
  QByteArray mp3 = test::EncodeMp3(
      QStringLiteral("anoisesrc=duration=5:sample_rate=44100:amplitude=0.8:seed=1"));
  ASSERT_FALSE(mp3.isEmpty());

  // The true boundaries: frame after frame from the start.
  std::set<qsizetype> boundaries;
  qsizetype at = 0;
  while (at < mp3.size()) {
    boundaries.insert(at);
    const int length = Mp3FrameSync::FrameLength(mp3, at);
    ASSERT_GT(length, 0) << "at " << at;
    at += length;
  }
  ASSERT_EQ(at, mp3.size());
  ASSERT_GT(boundaries.size(), 100u);

  // Header look-alikes inside the payload of every fifth frame, as any audio can hold them.
  int planted = 0;
  for (const qsizetype boundary : boundaries) {
    if (planted++ % 5 == 0 && boundary + 60 < mp3.size()) {
      mp3.replace(boundary + 50, 4, QByteArray("\xFF\xFB\x90\x00", 4));
    }
  }

  for (qsizetype from = 0; from < mp3.size(); ++from) {
    const auto next = boundaries.lower_bound(from);
    const qsizetype want = next == boundaries.end() ? -1 : *next;  // none after the last one
    ASSERT_EQ(Mp3FrameSync::FindBoundary(mp3, from), want) << "from " << from;
  }
}

}  // namespace
}  // namespace tw
