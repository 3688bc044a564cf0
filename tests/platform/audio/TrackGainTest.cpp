#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/LoudnessMeter.h"
#include "platform/audio/LoudnessTable.h"
#include "platform/audio/RealTimeMixer.h"
#include "platform/audio/TrackGain.h"

namespace tw {
namespace {

constexpr int kRate = 44100;
constexpr int kBlock = kRate / 10;
const AudioFormat kStereo{kRate, 2};

// A stereo sine block of `frames` at amplitude `amp`, continuing from frame `at`.
std::vector<float> Sine(double amp, int frames, long long at = 0) {
  std::vector<float> s(size_t(frames) * 2);
  for (int f = 0; f < frames; ++f) {
    const float v = float(amp * std::sin(2 * M_PI * 1000.0 * double(at + f) / kRate));
    s[size_t(f) * 2] = v;
    s[size_t(f) * 2 + 1] = v;
  }
  return s;
}

double Peak(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) {
    p = std::max(p, std::fabs(v));
  }
  return p;
}

TEST(TrackGain, AKnownTrackPlaysAtItsGainFromTheFirstFrame) {
  // target, track loudness -> gain (the mixer's halving comes on top)
  struct Case {
    double target, lufs, gainDb;
  };
  const Case cases[] = {
      {-16, -30, 14 + RealTimeMixer::kInputShareDb},
      {-16, -8, -8 + RealTimeMixer::kInputShareDb},
      {-23, -23, RealTimeMixer::kInputShareDb},
      {-16, -40, 24 + RealTimeMixer::kInputShareDb},  // 24 LU below still reaches it
      {-14, -60, TrackGain::kMaxGainDb},              // a boost is bounded
  };
  for (const Case& c : cases) {
    LoudnessTable table;
    table.SetTarget(c.target);
    table.Put(u"/a.mp3"_qs, {c.lufs, -20});
    TrackGain gain(&table);
    gain.Begin(kStereo, u"/a.mp3"_qs);
    std::vector<float> block = Sine(0.1, kBlock);
    gain.Process(block.data(), kBlock);
    EXPECT_NEAR(20 * std::log10(Peak(block) / 0.1), c.gainDb, 0.01) << c.lufs;
    EXPECT_NEAR(gain.AppliedDb(), c.gainDb, 1e-9);
  }
}

TEST(TrackGain, AnUnmeasuredTrackStartsSafeAndMovesToItsMeasureWithinFiveSeconds) {
  LoudnessTable table;
  table.SetTarget(-16);
  TrackGain gain(&table);
  gain.Begin(kStereo, u"/quiet.wav"_qs);
  // A near full-scale sine: the safe gain may not push its peak past the ceiling.
  const double amp = 0.9;
  const double ceiling =
      std::pow(10.0, (TrackGain::kCeilingDbtp + RealTimeMixer::kInputShareDb) / 20);
  double lastDb = 0;
  for (int b = 0; b < 50; ++b) {
    if (b == 10) {
      table.Put(u"/quiet.wav"_qs, {-40, -1});  // the background measurement (a false -40)
    }
    std::vector<float> block = Sine(amp, kBlock, (long long)b * kBlock);
    gain.Process(block.data(), kBlock);
    if (b < 10) {
      EXPECT_LE(Peak(block), ceiling * 1.001) << b;
      EXPECT_FALSE(gain.Measured());
    }
    // a ramp, never a jump
    EXPECT_LE(std::fabs(gain.AppliedDb() - lastDb), TrackGain::kSlewDbPerSecond / 10 + 1e-9) << b;
    lastDb = gain.AppliedDb();
  }
  EXPECT_TRUE(gain.Measured());
  EXPECT_NEAR(gain.AppliedDb(), TrackGain::kMaxGainDb, 1e-9);
}

TEST(TrackGain, OffLeavesTheFramesBitForBitAndTurningOffFades) {
  LoudnessTable table;
  table.Put(u"/a.wav"_qs, {-30, -20});
  TrackGain gain(&table);
  gain.Begin(kStereo, u"/a.wav"_qs);
  const std::vector<float> source = Sine(0.3, kBlock);
  std::vector<float> block = source;
  gain.Process(block.data(), kBlock);
  EXPECT_EQ(block, source);

  table.SetTarget(-16);  // turned on mid-track: a fade in as well
  for (int b = 0; b < 20; ++b) {
    gain.Process(block.data(), kBlock);
  }
  EXPECT_GT(gain.AppliedDb(), 20);
  table.SetTarget(std::nullopt);
  int blocks = 0;
  for (; gain.AppliedDb() != 0 && blocks < 100; ++blocks) {
    block = source;
    gain.Process(block.data(), kBlock);
  }
  EXPECT_GE(blocks, 15);  // 20 dB at the ramp's pace
  block = source;
  gain.Process(block.data(), kBlock);
  EXPECT_EQ(block, source);
}

}  // namespace
}  // namespace tw
