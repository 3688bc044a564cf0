#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/audio/LoudnessMeter.h"
#include "platform/audio/TruePeakMeter.h"

namespace tw {
namespace {

constexpr int kRate = 48000;

// The gated meter reads what libebur128's full oversampling reads, wherever the peak hides:
// between the samples, late after a loud start, in one channel, at a block's edge.
TEST(TruePeakMeter, FindsThePeakFullOversamplingFinds) {
  struct Case {
    const char* name;
    std::function<float(int frame, int channel)> signal;
  };
  const Case cases[] = {
      // A quarter of the rate at 45 degrees: every sample at 0.707 of the peak between them.
      {"inter-sample", [](int f, int) { return float(0.9 * std::sin(M_PI / 2 * f + M_PI / 4)); }},
      {"square",
       [](int f, int) { return std::sin(2 * M_PI * 997 * f / kRate) >= 0 ? 0.5f : -0.5f; }},
      {"late peak in one channel",
       [](int f, int c) {
         const double level = f > kRate && c == 1 ? 0.8 : 0.4;
         return float(level * std::sin(2 * M_PI * 11025 * f / kRate + 0.3));
       }},
      {"single click", [](int f, int) { return f == 12345 ? 0.7f : 0.f; }},
  };
  for (const Case& c : cases) {
    std::vector<float> s(size_t(2 * kRate) * 2);
    for (int f = 0; f < 2 * kRate; ++f) {
      s[size_t(f) * 2] = c.signal(f, 0);
      s[size_t(f) * 2 + 1] = c.signal(f, 1);
    }
    LoudnessMeter full;
    ASSERT_TRUE(full.Open({kRate, 2}, LoudnessMeter::Peak::kTrue).ok());
    full.Add(s.data(), 2 * kRate);
    TruePeakMeter gated(2);
    for (int at = 0; at < 2 * kRate; at += 1000) {  // blocks that split the windows
      gated.Add(s.data() + size_t(at) * 2, std::min(1000, 2 * kRate - at));
    }
    EXPECT_NEAR(gated.PeakDb(), full.PeakDb(), 0.2) << c.name;
  }
}

}  // namespace
}  // namespace tw
