/*
 * Decodes short tones through AudioDecoder and checks channels, rate, length, pitch and samples,
 * either against a table or against ffmpeg's own decoding. Each test opens a decoder first,
 * because the format it then reports sizes the interleaved float buffer, and reads frames until a
 * read gives zero. The input comes from the shared set of tones, and tests that need other files
 * make them there or copy them into its directory. The last test covers files that can't be
 * opened.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "support/EngineTestSupport.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Decodes the whole file; returns the frame count.
long long ReadAll(AudioDecoder& d) {
  // Read counts frames while the buffer holds samples, so 1000 frames of six channels need 6000
  // floats. The decoder must already be open for its format to be known.
  std::vector<float> buf(size_t(1000) * size_t(d.Format().channels));
  long long frames = 0;
  while (int n = d.Read(buf.data(), 1000)) {
    frames += n;
  }
  return frames;
}

struct DecodeCase {
  const char* what;
  // A pointer to member, so the table names a tone and the loop looks it up in SharedTones():
  // &T::six becomes SharedTones().six.
  QString test::Tones::*file;
  OutputChannels choice;
  // Left empty, the rate stays the file's own and the choice settles the channels: mono at 22050
  // opened as Six gives {22050, 6}.
  AudioFormat target;
  AudioFormat expected;
  double seconds;
};

TEST(AudioDecoder, DeliversTheChosenChannelsAtTheAskedRate) {
  using T = test::Tones;
  const DecodeCase cases[] = {
      {"stereo as file", &T::a440, OutputChannels::AsFile, {}, {44100, 2}, 1.0},
      {"six channels as file", &T::six, OutputChannels::AsFile, {}, {48000, 6}, 0.5},
      {"six channels, mono/stereo", &T::six, OutputChannels::MonoStereo, {}, {48000, 2}, 0.5},
      {"mono, mono/stereo", &T::mono22k, OutputChannels::MonoStereo, {}, {22050, 1}, 1.0},
      {"mono as 5:1", &T::mono22k, OutputChannels::Six, {}, {22050, 6}, 1.0},
      {"stereo as 7:1", &T::a440, OutputChannels::Eight, {}, {44100, 8}, 1.0},
      {"mono 22050 to the stream's 44100 stereo",
       &T::mono22k,
       OutputChannels::AsFile,
       {44100, 2},
       {44100, 2},
       1.0},
      {"mp3", &T::tagged, OutputChannels::AsFile, {}, {44100, 2}, 2.0},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    AudioDecoder d;
    ASSERT_TRUE(d.Open(test::SharedTones().*c.file, c.choice, c.target).ok());
    EXPECT_EQ(d.Format(), c.expected);
    EXPECT_NEAR(d.DurationSeconds(), c.seconds, 0.06);
    // MP3 adds its encoder's delay and padding; the others are exact but for resampling.
    EXPECT_NEAR(double(ReadAll(d)) / c.expected.sampleRate, c.seconds, 0.06);
    // At the end of the file a request for no frames gives 0, and the null buffer is not written
    // to.
    EXPECT_EQ(d.Read(nullptr, 0), 0);
  }
}

TEST(AudioDecoder, ConvertedToneKeepsItsPitch) {
  AudioDecoder d;
  ASSERT_TRUE(d.Open(test::SharedTones().mono22k, OutputChannels::AsFile, {44100, 2}).ok());
  std::vector<float> stereo(44100 * 2);
  const int n = d.Read(stereo.data(), 44100);
  std::vector<float> left;
  for (int i = 0; i < n; ++i) {
    left.push_back(stereo[size_t(i) * 2]);
  }
  // Samples passed on at 44100 without resampling from 22050 would sound an octave up, at 1320 Hz,
  // far outside the 5 Hz allowed.
  EXPECT_NEAR(test::ToneFrequency(left, 44100, 0.1, 0.9), 660, 5);
}

// A file already at the rate and channels asked for skips the converter: its samples must
// still be the ones the converter gives (ffmpeg's own float output), bit for bit, whatever
// block sizes the caller reads in.
TEST(AudioDecoder, FramesThatNeedNoConversionAreTheConvertersSamples) {
  const auto& t = test::SharedTones();
  // Stereo with a quieter right channel, so channels that trade places show.
  const QStringList uneven{u"-af"_s, u"pan=stereo|c0=c0|c1=0.25*c1"_s};
  const QString mp3 = test::MakeTone(t.dir, u"uneven.mp3"_s, 440, 0.7, 44100, 2, uneven);
  const QString wav = test::MakeTone(t.dir, u"uneven.wav"_s, 550, 0.7, 32000, 2, uneven);
  const QString flac = test::MakeTone(t.dir, u"tone.flac"_s, 330, 0.7, 48000, 1);
  // The block sizes matter: an MP3 frame at 44100 Hz holds 1152 samples per channel, so a read of
  // 700 leaves 452 that the next read must deliver, while 4410 spans several frames.
  const struct {
    const char* what;
    QString path;
    int block;
  } cases[] = {
      {"MP3, planar float stereo", mp3, 4410}, {"MP3 in blocks smaller than its frames", mp3, 700},
      {"WAV, 16-bit stereo", wav, 1000},       {"WAV, 16-bit mono", t.mono22k, 4410},
      {"FLAC, 16-bit mono", flac, 333},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AudioDecoder d;
    ASSERT_TRUE(d.Open(c.path, OutputChannels::AsFile).ok());
    std::vector<float> ours;
    std::vector<float> buf(size_t(c.block) * size_t(d.Format().channels));
    while (const int n = d.Read(buf.data(), c.block)) {
      ours.insert(ours.end(), buf.begin(), buf.begin() + n * d.Format().channels);
    }
    // With no rate or channel option ffmpeg keeps those of the file, so its raw interleaved floats
    // line up with ours one for one.
    const QByteArray raw = test::RunTool(
        u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-i"_s, c.path, u"-f"_s, u"f32le"_s, u"-"_s});
    ASSERT_FALSE(raw.isEmpty());
    std::vector<float> theirs(size_t(raw.size()) / sizeof(float));
    std::memcpy(theirs.data(), raw.constData(), theirs.size() * sizeof(float));
    EXPECT_EQ(ours.size(), theirs.size());
    // Exact equality on purpose: a tolerance would hide a different scaling of the 16-bit samples.
    EXPECT_TRUE(ours == theirs);
  }
}

TEST(AudioDecoder, OpensAFileWithACyrillicName) {
  const QString path = test::SharedTones().dir + u"/Песня о тоне.wav"_s;
  // QFile::copy doesn't overwrite, so this fails if the name is already taken.
  ASSERT_TRUE(QFile::copy(test::SharedTones().c880, path));
  AudioDecoder d;
  ASSERT_TRUE(d.Open(path, OutputChannels::AsFile).ok());
  EXPECT_EQ(ReadAll(d), 22050);
}

TEST(AudioDecoder, MissingOrNonAudioFileFailsWithItsPath) {
  const QString notAudio = test::SharedTones().dir + u"/notes.txt"_s;
  test::WriteBytes(notAudio, "just some words, nothing to hear\n");
  // Two ways to fail: the first file doesn't exist, the second exists but holds no audio. Both
  // must name the path in the error and leave the decoder closed.
  for (const QString& path : QStringList{test::SharedTones().dir + u"/missing.mp3"_s, notAudio}) {
    AudioDecoder d;
    Result r = d.Open(path, OutputChannels::AsFile);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error().contains(path)) << r.error().toStdString();
    EXPECT_FALSE(d.IsOpen());
  }
}

}  // namespace
}  // namespace tw
