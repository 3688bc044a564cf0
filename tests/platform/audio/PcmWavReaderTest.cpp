/*
 * Builds small WAV files byte by byte from a WavShape, writes them to a temporary directory and
 * opens them with PcmWavReader. For the shapes the reader takes, its format, duration and samples
 * must equal those of AudioDecoder on the same file. For the rest, Open must refuse and a later
 * Read must give no frames. A new case needs only a row in one of the two tables, naming the
 * fields that differ from plain 16-bit stereo.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/PcmWavReader.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Low byte first, by masking the two's complement bits, so negative samples and 0xFFFE both fit:
// -32768 becomes 00 80.
QByteArray Le16(int v) {
  const char bytes[2] = {char(v & 0xff), char((v >> 8) & 0xff)};
  return QByteArray(bytes, 2);
}
QByteArray Le32(quint32 v) {
  return Le16(int(v & 0xffff)) + Le16(int(v >> 16));
}

struct WavShape {
  int tag = 1;  // 1 PCM, 3 float, 0xFFFE extensible
  int channels = 2;
  int rate = 44100;
  int bits = 16;
  int frames = 3000;
  int extraBytes = 0;            // beyond whole frames in the data
  qint64 statedDelta = 0;        // added to the data chunk's stated size
  bool chunkBeforeData = false;  // an odd-sized chunk between "fmt " and "data"
  bool chunkAfterData = false;
  bool dataFirst = false;
  bool streamedSize = false;  // the data's size all ones
};

// The chunk sizes are taken from the bytes built, so a header is false only where the shape asks
// for it. No pad byte is added after the data, so an odd data length would misalign a chunk that
// follows.
QByteArray MakeWav(const WavShape& s) {
  const int block = s.channels * s.bits / 8;
  QByteArray fmt = Le16(s.tag) + Le16(s.channels) + Le32(quint32(s.rate)) +
                   Le32(quint32(s.rate * block)) + Le16(block) + Le16(s.bits);
  if (s.tag == 0xFFFE) {
    fmt += Le16(22) + Le16(s.bits) + Le32(s.channels == 1 ? 4 : 3);
    fmt += QByteArray("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
  }
  QByteArray pcm;
  for (int i = 0; i < s.frames * s.channels; ++i) {
    // Both extremes and the values between, so a wrong scale or sign shows.
    const int v = i % 7 == 0 ? -32768 : (i % 11 == 0 ? 32767 : (i * 977) % 65536 - 32768);
    // Other widths just repeat the low byte; their cases check only that Open refuses.
    pcm += s.bits == 16 ? Le16(v) : QByteArray(s.bits / 8, char(v & 0xff));
  }
  pcm += QByteArray(s.extraBytes, '\x05');
  // The default shape holds 3000 * 4 = 12000 bytes; a statedDelta of 40000 makes the header claim
  // 52000.
  const quint32 stated = s.streamedSize ? 0xFFFFFFFFu : quint32(pcm.size() + s.statedDelta);
  const QByteArray fmtChunk = "fmt " + Le32(quint32(fmt.size())) + fmt;
  const QByteArray dataChunk = "data" + Le32(stated) + pcm;
  QByteArray body = "WAVE";
  body += s.dataFirst ? dataChunk + fmtChunk : fmtChunk;
  if (s.chunkBeforeData) {
    // The pad byte is not counted in the stated 5, so a reader that skips only 5 bytes misses the
    // next chunk.
    body += "LIST" + Le32(5) + "INFOx" + '\0';
  }
  if (!s.dataFirst) {
    body += dataChunk;
  }
  if (s.chunkAfterData) {
    body += "LIST" + Le32(4) + "INFO";
  }
  return "RIFF" + Le32(quint32(body.size())) + body;
}

// Read counts frames, not samples, hence the factor of channels. The last block may be partial,
// and 0 ends the loop.
template <typename Source>
std::vector<float> ReadAll(Source& source, int block) {
  std::vector<float> all;
  std::vector<float> buf(size_t(block) * size_t(source.Format().channels));
  while (const int n = source.Read(buf.data(), block)) {
    all.insert(all.end(), buf.begin(), buf.begin() + n * source.Format().channels);
  }
  return all;
}

class PcmWavReaderTest : public ::testing::Test {
 protected:
  QString Write(const WavShape& shape) {
    // The counter gives each shape its own file within a test.
    const QString path = dir.filePath(u"t%1.wav"_s.arg(++count));
    test::WriteBytes(path, MakeWav(shape));
    return path;
  }
  QTemporaryDir dir;
  int count = 0;
};

// Whatever it takes, it gives exactly what the general decoder gives for the same file.
TEST_F(PcmWavReaderTest, GivesTheGeneralDecodersSamples) {
  const struct {
    const char* what;
    WavShape shape;
  } cases[] = {
      {"stereo", {}},
      {"mono extensible at 22.05 kHz", {.tag = 0xFFFE, .channels = 1, .rate = 22050}},
      {"a padded chunk before the data, another after it",
       {.chunkBeforeData = true, .chunkAfterData = true}},
      {"half a frame at the end", {.extraBytes = 2}},
      {"cut short of its stated length", {.statedDelta = 40000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Write(c.shape);
    PcmWavReader wav;
    ASSERT_TRUE(wav.Open(path));
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(path, OutputChannels::MonoStereo, {}, AudioContainer::Wav).ok());
    EXPECT_EQ(wav.Format(), decoder.Format());
    EXPECT_NEAR(wav.DurationSeconds(), decoder.DurationSeconds(), 1e-6);
    const std::vector<float> ours = ReadAll(wav, 1000);
    // Checked against the shape too, so that two equally short results can't pass. Extra bytes of
    // an unfinished frame must not add samples.
    EXPECT_EQ(ours.size(), size_t(c.shape.frames * c.shape.channels));
    EXPECT_EQ(ours, ReadAll(decoder, 1000));
    // At the end, Read must return 0 without needing a buffer.
    EXPECT_EQ(wav.Read(nullptr, 10), 0);
    EXPECT_TRUE(wav.Damage().isEmpty());
  }
}

TEST_F(PcmWavReaderTest, LeavesEveryOtherFileToTheGeneralDecoder) {
  const struct {
    const char* what;
    WavShape shape;
  } cases[] = {
      {"24-bit", {.bits = 24}},
      {"float", {.tag = 3, .bits = 32}},
      {"three channels", {.channels = 3}},
      {"a streamed header without the data's size", {.streamedSize = true}},
      {"the data before its format", {.dataFirst = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PcmWavReader wav;
    EXPECT_FALSE(wav.Open(Write(c.shape)));
    EXPECT_EQ(wav.Read(nullptr, 10), 0);
  }
  PcmWavReader wav;
  const QString notRiff = dir.filePath(u"not.wav"_s);
  // Only the first four bytes differ from a file the reader takes.
  test::WriteBytes(notRiff, "RIFX" + MakeWav({}).mid(4));
  EXPECT_FALSE(wav.Open(notRiff));
  EXPECT_FALSE(wav.Open(dir.filePath(u"missing.wav"_s)));
  EXPECT_FALSE(wav.Open(dir.path()));
}

}  // namespace
}  // namespace tw
