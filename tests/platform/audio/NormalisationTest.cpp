#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <mutex>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/LoudnessMeter.h"
#include "platform/audio/LoudnessScanner.h"
#include "platform/audio/NullCapture.h"
#include "support/EngineTestSupport.h"
#include "support/LockedPlayerList.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// What the engine gave its encoders, and the last playlist level it reported.
struct Output {
  std::vector<float> mix;
  int maxLevel = 0;
};

Output Broadcast(const QString& file, std::optional<double> target,
                 std::optional<TrackLoudness> known) {
  LockedPlayerList list({file});
  AudioEngine engine(list);
  engine.Loudness().SetTarget(target);
  if (known) {
    engine.Loudness().Put(file, *known);
  }
  test::CapturingSink sink;
  Output out;
  std::mutex mutex;
  EngineSettings settings;
  settings.encoder.desiredBitrate = 64;
  settings.paced = false;
  settings.mixTap = [&](const float* mix, int frames) {
    std::lock_guard lock(mutex);
    out.mix.insert(out.mix.end(), mix, mix + size_t(frames) * 2);
  };
  bool finished = false;
  QObject::connect(&engine, &AudioEngine::Finished, [&] { finished = true; });
  engine.SetMetering(true);
  QObject::connect(&engine, &AudioEngine::PlaylistLevel,
                   [&](int level) { out.maxLevel = std::max(out.maxLevel, level); });
  EXPECT_TRUE(engine.Start(settings, sink, std::make_unique<NullCapture>()).ok());
  EXPECT_TRUE(test::WaitUntil([&] { return finished; }, 30000));
  return out;
}

LoudnessMeter Measured(const std::vector<float>& mix) {
  LoudnessMeter meter;
  EXPECT_TRUE(meter.Open({44100, 2}, LoudnessMeter::Peak::kTrue).ok());
  meter.Add(mix.data(), int(mix.size() / 2));
  return meter;
}

// A stereo sine of 6 s at about a loudness: ffmpeg's 1 kHz sine is -21.1 LUFS as two channels.
QString Tone(const QTemporaryDir& dir, int hz, double lufs) {
  return test::MakeTone(dir.path(), u"tone%1.wav"_s.arg(hz), hz, 6.0, 44100, 2,
                        {u"-af"_s, u"volume=%1dB"_s.arg(lufs + 21.1)});
}

TEST(Normalisation, QuietAndLoudTracksComeOutAtTheTarget) {
  QTemporaryDir dir;
  struct Case {
    int hz;
    double lufs;
    double target;
  };
  const Case cases[] = {{500, -30, -16}, {700, -8, -16}, {500, -30, -23}, {700, -8, -14}};
  std::map<double, std::vector<int>> levels;  // per target, the meters' levels
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lufs) + " LUFS to " + std::to_string(c.target));
    const QString file = Tone(dir, c.hz, c.lufs);
    TrackLoudness loudness;
    ASSERT_TRUE(LoudnessScanner::Measure(file, &loudness).ok());
    EXPECT_NEAR(loudness.lufs, c.lufs, 1.0);  // the weighting of 1 kHz differs a little

    const Output out = Broadcast(file, c.target, loudness);
    const LoudnessMeter meter = Measured(out.mix);
    ASSERT_TRUE(meter.Integrated());
    EXPECT_NEAR(*meter.Integrated(), c.target, 1.0);
    EXPECT_LE(meter.PeakDb(), -1.0);
    levels[c.target].push_back(out.maxLevel);
  }
  // The meters show the music after its gain: both tracks alike at the same target.
  ASSERT_EQ(levels[-16].size(), 2u);
  EXPECT_NEAR(levels[-16][0], levels[-16][1], 5);
}

TEST(Normalisation, ABoostedFullScaleSquareStaysBelowTheCeiling) {
  QTemporaryDir dir;
  const QString square = dir.path() + u"/square.wav"_s;
  test::RunTool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                              u"aevalsrc=if(gte(sin(2*PI*997*t)\\,0)\\,1\\,-1):s=44100:d=4"_s,
                              u"-ac"_s, u"2"_s, u"-y"_s, square});
  // As quiet as the table says, the square gets the whole boost.
  const Output out = Broadcast(square, -14, TrackLoudness{-40, 0});
  ASSERT_GT(out.mix.size(), 44100u * 2 * 3);
  EXPECT_LE(Measured(out.mix).PeakDb(), -1.0);
}

TEST(Normalisation, OffIsTheMixOfTheDecodedFileBitForBit) {
  const QString file = test::SharedTones().b660;
  // Even with the track's loudness known, off leaves every sample as it was.
  const Output out = Broadcast(file, std::nullopt, TrackLoudness{-40, -20});
  AudioDecoder decoder;
  ASSERT_TRUE(decoder.Open(file, OutputChannels::AsFile).ok());
  std::vector<float> decoded(out.mix.size() + 2);
  decoded.resize(size_t(decoder.Read(decoded.data(), int(decoded.size() / 2))) * 2);
  ASSERT_EQ(decoded.size(), out.mix.size());
  for (size_t i = 0; i < decoded.size(); ++i) {
    ASSERT_EQ(out.mix[i], decoded[i] * 0.5f) << i;  // the mixer's halving alone
  }
}

}  // namespace
}  // namespace tw
