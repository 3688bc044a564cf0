#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/LoudnessMeter.h"
#include "platform/audio/TruePeakLimiter.h"

namespace tw {
namespace {

constexpr int kRate = 48000;
const AudioFormat kStereo{kRate, 2};

// A stereo square wave of `hz` at amplitude `amp`, `seconds` long.
std::vector<float> Square(double hz, double amp, double seconds) {
  const int frames = int(seconds * kRate);
  std::vector<float> s(size_t(frames) * 2);
  for (int f = 0; f < frames; ++f) {
    const float v = float(std::sin(2 * M_PI * hz * f / kRate) >= 0 ? amp : -amp);
    s[size_t(f) * 2] = v;
    s[size_t(f) * 2 + 1] = -v;
  }
  return s;
}

double TruePeakDb(const std::vector<float>& s) {
  LoudnessMeter meter;
  EXPECT_TRUE(meter.Open(kStereo, LoudnessMeter::Peak::kTrue).ok());
  meter.Add(s.data(), int(s.size() / 2));
  return meter.PeakDb();
}

TEST(TruePeakLimiter, AFullScaleSquareBoostedNeverPassesTheCeiling) {
  struct Case {
    double hz, boostDb;
    bool bursts;  // every other block quiet: the limiter goes idle and must wake in time
  };
  // A square's edges overshoot between the samples: its true peak lies above its samples'.
  const Case cases[] = {{997, 0, false},   {997, 6, false}, {997, 20, false},
                        {5000, 12, false}, {60, 24, false}, {997, 20, true}};
  for (const Case& c : cases) {
    std::vector<float> s = Square(c.hz, std::pow(10.0, c.boostDb / 20), 2.0);
    for (size_t at = 0; c.bursts && at < s.size(); ++at) {
      s[at] *= (at / (2 * 4410)) % 2 ? 0.01f : 1.f;
    }
    TruePeakLimiter limiter;
    limiter.Begin(kStereo, -1);
    for (size_t at = 0; at < s.size(); at += 2 * 4410) {  // in the engine's blocks
      limiter.Process(s.data() + at, int(std::min<size_t>(4410, (s.size() - at) / 2)));
    }
    EXPECT_LE(TruePeakDb(s), -1.0) << c.hz << " Hz +" << c.boostDb << " dB";
    EXPECT_GT(TruePeakDb(s), -2.0) << "limited no further than needed";
  }
}

TEST(TruePeakLimiter, ASignalUnderTheCeilingOnlyComesLater) {
  std::vector<float> s = Square(440, 0.5, 0.5);
  const std::vector<float> in = s;
  TruePeakLimiter limiter;
  limiter.Begin(kStereo, -1);
  limiter.Process(s.data(), int(s.size() / 2));
  const size_t delay = size_t(TruePeakLimiter::kDelayFrames) * 2;
  for (size_t i = 0; i < delay; ++i) {
    ASSERT_EQ(s[i], 0.f);
  }
  for (size_t i = delay; i < s.size(); ++i) {
    ASSERT_EQ(s[i], in[i - delay]) << i;
  }
}

}  // namespace
}  // namespace tw
