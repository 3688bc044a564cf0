#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/LoudnessMeter.h"
#include "platform/audio/LoudnessScanner.h"
#include "platform/audio/NullCapture.h"
#include "platform/audio/PlaylistSource.h"
#include "support/EngineTestSupport.h"
#include "support/LockedPlayerList.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 441;               // 10 ms, so an announcement is timed to 10 ms
constexpr double kToneAmplitude = 0.125;  // ffmpeg's sine source
constexpr double kA = 440, kB = 1000;     // whole cycles in every 50 ms window

struct Track {
  double lead = 0;  // seconds of silence before the tone
  double tone = 0;
  double tail = 0;  // and after it
};

// A mono tone with silence around it, made with ffmpeg.
QString MakeTrack(const QString& name, int hz, const Track& t) {
  QStringList filters;
  if (t.lead > 0) {
    filters << u"adelay=%1:all=1"_s.arg(int(t.lead * 1000));
  }
  if (t.tail > 0) {
    filters << u"apad=pad_dur=%1"_s.arg(t.tail);
  }
  QStringList extra;
  if (!filters.isEmpty()) {
    extra << u"-af"_s << filters.join(u',');
  }
  return test::MakeTone(test::SharedTones().dir, name, hz, t.tone, kRate, 1, extra);
}

struct Played {
  std::vector<float> out;
  std::vector<std::pair<int, double>> items;  // row and the second it was announced at
};

// Plays the list to its end in 10 ms blocks; the operator moves to row 1 at jumpAt (< 0: never).
Played Play(PlaylistSource& source, double jumpAt = -1) {
  Played run;
  source.SetItemChanged(
      [&run](int row) { run.items.emplace_back(row, double(run.out.size()) / kRate); });
  EXPECT_TRUE(source.Start().ok());
  std::vector<float> block(kBlock);
  bool jumped = false;
  while (run.out.size() < size_t(60 * kRate)) {
    if (jumpAt >= 0 && !jumped && double(run.out.size()) / kRate >= jumpAt) {
      source.SetCurrentIndex(1);
      jumped = true;
    }
    const int n = source.Read(block.data(), kBlock);
    EXPECT_GE(n, 0);
    if (n <= 0) {
      break;
    }
    run.out.insert(run.out.end(), block.begin(), block.begin() + n);
  }
  return run;
}

// Windows of 50 ms every 10 ms: where each tone is heard at all, and the power of the two.
struct Overlap {
  double from = -1, to = -1;
  double minPower = 1e9, maxPower = 0;
};

Overlap Measure(const std::vector<float>& out) {
  constexpr double kHeard = 0.003;  // a fiftieth of the tone: the fades' far ends still count
  Overlap o;
  double lastA = -1;
  const double seconds = double(out.size()) / kRate;
  for (double t = 0; t + 0.05 <= seconds; t += 0.01) {
    const double a = test::ToneAmplitude(out, kRate, kA, t, t + 0.05);
    const double b = test::ToneAmplitude(out, kRate, kB, t, t + 0.05);
    if (a > kHeard) {
      lastA = t + 0.05;
    }
    if (b > kHeard && o.from < 0) {
      o.from = t;
    }
    const double power = std::hypot(a, b);
    o.minPower = std::min(o.minPower, power);
    o.maxPower = std::max(o.maxPower, power);
  }
  o.to = lastA;
  return o;
}

// Two tones, 440 Hz then 1000 Hz: how long both sound together, that the sum keeps its power
// throughout (equal-power curves, and no hole where the silence was), and that the title
// changes once, halfway.
TEST(CrossfadeTest, FadeLengths) {
  struct Case {
    const char* name;
    int crossfade;
    Track a, b;
    double jumpAt;   // the operator moves to row 1 here; < 0: row 0 plays out
    double start;    // the second both tones begin to sound together
    double overlap;  // and for how long
    double cross;    // the second their gains cross, and the title changes
  };
  const Case cases[] = {
      {"a whole fade", 3, {0, 8, 0}, {0, 8, 0}, -1, 5.0, 3.0, 6.5},
      {"two short tracks: half the shorter", 3, {0, 4, 0}, {0, 5, 0}, -1, 2.0, 2.0, 3.0},
      {"a short next track", 3, {0, 8, 0}, {0, 3, 0}, -1, 6.5, 1.5, 7.25},
      {"silence at the ends left out", 2, {1.0, 5, 1.5}, {1.0, 5, 0}, -1, 3.0, 2.0, 4.0},
      {"the operator's move: a quarter", 4, {0, 8, 0}, {0, 8, 0}, 2.0, 2.0, 1.0, 2.5},
      // A fade of 2 s from 2 s; at 2.3 s (15 % in) the rest of it takes 85 % of a quarter.
      {"a move to the track fading in hurries its fade",
       4,
       {0, 4, 0},
       {0, 8, 0},
       2.3,
       2.0,
       1.15,
       2.65},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    LockedPlayerList list({MakeTrack(u"fade%1a.wav"_s.arg(n), int(kA), c.a),
                           MakeTrack(u"fade%1b.wav"_s.arg(n), int(kB), c.b)});
    PlaylistSource source(list);
    source.SetCrossfade(c.crossfade);
    const Played run = Play(source, c.jumpAt);
    const double length = double(run.out.size()) / kRate;
    EXPECT_NEAR(length, c.start + c.b.tone, 0.03);
    // The sound starts at once, without the leading silence.
    EXPECT_NEAR(test::ToneAmplitude(run.out, kRate, kA, 0, 0.05), kToneAmplitude, 0.01);

    const Overlap o = Measure(run.out);
    EXPECT_NEAR(o.to - o.from, c.overlap, 0.1 + 0.04 * c.overlap);
    EXPECT_NEAR(o.from, c.start, 0.06);
    // Where the gains cross, both at cos 45°: a spectrum of the overlap holds both tones.
    EXPECT_NEAR(test::ToneAmplitude(run.out, kRate, kA, c.cross - 0.025, c.cross + 0.025),
                kToneAmplitude * M_SQRT1_2, 0.012);
    EXPECT_NEAR(test::ToneAmplitude(run.out, kRate, kB, c.cross - 0.025, c.cross + 0.025),
                kToneAmplitude * M_SQRT1_2, 0.012);
    EXPECT_GT(o.minPower, kToneAmplitude * 0.9);
    EXPECT_LT(o.maxPower, kToneAmplitude * 1.1);

    ASSERT_EQ(run.items.size(), 2u);
    EXPECT_EQ(run.items[0].first, 0);
    EXPECT_EQ(run.items[1].first, 1);
    EXPECT_NEAR(run.items[1].second, c.cross, 0.03);
    EXPECT_EQ(list.CurrentIndex(), 1);
  }
}

// Off, the source gives each file exactly as its decoder does, silence and all, end to end.
TEST(CrossfadeTest, OffGivesTheFilesByteForByte) {
  const QStringList paths = {MakeTrack(u"off_a.wav"_s, int(kA), {0.5, 1, 0.7}),
                             MakeTrack(u"off_b.wav"_s, int(kB), {0.3, 1, 0})};
  std::vector<float> expected;
  for (const QString& path : paths) {
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(path, OutputChannels::AsFile).ok());
    std::vector<float> block(kBlock);
    while (const int n = decoder.Read(block.data(), kBlock)) {
      expected.insert(expected.end(), block.begin(), block.begin() + n);
    }
  }
  LockedPlayerList list(paths);
  PlaylistSource source(list);
  const Played run = Play(source);
  ASSERT_EQ(run.out.size(), expected.size());
  EXPECT_EQ(std::memcmp(run.out.data(), expected.data(), expected.size() * sizeof(float)), 0);
}

// A row that fails, or has no sound above the silence, is reported when the fade is prepared,
// and the row after it fades in.
TEST(CrossfadeTest, RowsWithoutSoundArePassedOverBeforeTheFade) {
  const QString silent = MakeTrack(u"silent.wav"_s, 0, {0, 2, 0});
  const QString gone = test::SharedTones().dir + u"/gone_before_fade.wav"_s;
  LockedPlayerList list({MakeTrack(u"pass_a.wav"_s, int(kA), {0, 4, 0}), silent, gone,
                         MakeTrack(u"pass_b.wav"_s, int(kB), {0, 4, 0})});
  PlaylistSource source(list);
  QStringList failed;
  source.SetTrackFailed([&failed](const QString& path, const QString&) { failed << path; });
  source.SetCrossfade(2);
  const Played run = Play(source);
  EXPECT_EQ(failed, (QStringList{silent, gone}));
  ASSERT_EQ(run.items.size(), 2u);
  EXPECT_EQ(run.items[1].first, 3);
  const Overlap o = Measure(run.out);
  EXPECT_NEAR(o.to - o.from, 2.0, 0.2);
  EXPECT_NEAR(double(run.out.size()) / kRate, 6.0, 0.03);
}

// Normalised and crossfaded: a quiet and a loud track each come out at the target, and in the
// overlap each fades at its own gain, so halfway the two are as loud as each other.
TEST(CrossfadeTest, EachTrackKeepsItsOwnGainThroughTheFade) {
  const QString dir = test::SharedTones().dir;
  const QString quiet =
      test::MakeTone(dir, u"gain_quiet.wav"_s, 500, 8.0, kRate, 2, {u"-af"_s, u"volume=-9dB"_s});
  const QString loud =
      test::MakeTone(dir, u"gain_loud.wav"_s, 700, 8.0, kRate, 2, {u"-af"_s, u"volume=13dB"_s});
  LockedPlayerList list({quiet, loud});
  AudioEngine engine(list);
  engine.Loudness().SetTarget(-16);
  for (const QString& path : {quiet, loud}) {
    TrackLoudness measured;
    ASSERT_TRUE(LoudnessScanner::Measure(path, &measured).ok());
    engine.Loudness().Put(path, measured);
  }
  engine.SetCrossfade(3);
  std::mutex mutex;
  std::vector<float> mix;
  EngineSettings settings;
  settings.encoder.desiredBitrate = 64;
  settings.paced = false;
  settings.mixTap = [&](const float* block, int frames) {
    std::lock_guard lock(mutex);
    mix.insert(mix.end(), block, block + size_t(frames) * 2);
  };
  bool finished = false;
  QObject::connect(&engine, &AudioEngine::Finished, [&] { finished = true; });
  test::CapturingSink sink;
  ASSERT_TRUE(engine.Start(settings, sink, std::make_unique<NullCapture>()).ok());
  ASSERT_TRUE(test::WaitUntil([&] { return finished; }, 30000));

  std::lock_guard lock(mutex);
  ASSERT_NEAR(double(mix.size()) / 2 / kRate, 13.0, 0.1);  // 8 + 8 - 3 s
  auto loudness = [&mix](double from, double to) {
    LoudnessMeter meter;
    EXPECT_TRUE(meter.Open({kRate, 2}, LoudnessMeter::Peak::kTrue).ok());
    meter.Add(mix.data() + size_t(from * kRate) * 2, int((to - from) * kRate));
    return meter.Integrated().value_or(0);
  };
  EXPECT_NEAR(loudness(0.5, 4.5), -16, 1.0);
  EXPECT_NEAR(loudness(8.5, 12.5), -16, 1.0);
  std::vector<float> left(mix.size() / 2);
  for (size_t i = 0; i < left.size(); ++i) {
    left[i] = mix[i * 2];
  }
  const double a = test::ToneAmplitude(left, kRate, 500, 6.45, 6.55);
  const double b = test::ToneAmplitude(left, kRate, 700, 6.45, 6.55);
  EXPECT_NEAR(20 * std::log10(a / b), 0, 1.5);
}

}  // namespace
}  // namespace tw
