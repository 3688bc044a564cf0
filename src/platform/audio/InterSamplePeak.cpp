#include "platform/audio/InterSamplePeak.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace tw {

namespace {

constexpr int kPhases = 3;  // Around sums the three side by side  // the points a quarter, a half
                            // and three quarters between samples

// kernel[p][i] weighs frame i for the point (p + 1) / 4 past frame kHalfTaps - 1.
using Kernel = std::array<std::array<float, InterSamplePeak::kTaps>, kPhases>;

Kernel MakeKernel() {
  Kernel kernel{};
  for (int p = 0; p < kPhases; ++p) {
    const double frac = (p + 1) / 4.0;
    for (int i = 0; i < InterSamplePeak::kTaps; ++i) {
      const double u = frac - (i - (InterSamplePeak::kHalfTaps - 1));
      const double sinc = u == 0 ? 1 : std::sin(M_PI * u) / (M_PI * u);
      const double window = 0.5 * (1 + std::cos(M_PI * u / InterSamplePeak::kHalfTaps));
      kernel[size_t(p)][size_t(i)] = float(sinc * window);
    }
  }
  return kernel;
}

const Kernel& TheKernel() {
  static const Kernel kernel = MakeKernel();
  return kernel;
}

}  // namespace

float InterSamplePeak::Around(const float* frames, int channels) {
  const Kernel& kernel = TheKernel();
  const size_t ch = size_t(channels);
  float peak = 0;
  for (size_t c = 0; c < ch; ++c) {
    // The three points side by side: three independent sums instead of one long chain.
    float y0 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < size_t(kTaps); ++i) {
      const float x = frames[i * ch + c];
      y0 += kernel[0][i] * x;
      y1 += kernel[1][i] * x;
      y2 += kernel[2][i] * x;
    }
    peak = std::max({peak, std::fabs(frames[size_t(kHalfTaps - 1) * ch + c]), std::fabs(y0),
                     std::fabs(y1), std::fabs(y2)});
  }
  return peak;
}

// The run's sums are most of the true-peak cost on loud music, where few stretches can be
// passed over: where the processor has them, 8-wide fused multiply-adds do them in a
// fraction of the time of the baseline's 4-wide ones (chosen once, when the program loads).
// GCC only: clang 14 accepts the attribute but leaves the clone's symbol undefined.
#if defined(__x86_64__) && defined(__has_attribute) && !defined(__clang__)
#if __has_attribute(target_clones)
#define TW_WIDE_VECTORS __attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
#endif
#ifndef TW_WIDE_VECTORS
#define TW_WIDE_VECTORS
#endif

TW_WIDE_VECTORS
float InterSamplePeak::AroundRun(const float* frames, int channels, int count) {
  const Kernel& kernel = TheKernel();
  const size_t ch = size_t(channels);
  const size_t n = size_t(std::clamp(count, 0, kRun));
  float peak = 0;
  for (size_t c = 0; c < ch; ++c) {
    // One channel's samples of all the windows, then each point's sums for all windows at once.
    std::array<float, kRun + kTaps - 1> x{};
    for (size_t i = 0; i < n + size_t(kTaps) - 1; ++i) {
      x[i] = frames[i * ch + c];
    }
    // One point at a time over all the windows, eight windows to a vector: the sums stay in
    // registers (the compiler alone spills them).
    constexpr size_t kLanes = 8;
    static_assert(kRun % kLanes == 0);
    using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));
    // Vectors are neither passed nor returned: the baseline build has no ABI for 8 lanes.
    std::array<Lanes, kRun / kLanes> top{};
    for (size_t k = 0; k < top.size(); ++k) {
      Lanes v;
      std::memcpy(&v, x.data() + k * kLanes + size_t(kHalfTaps) - 1, sizeof v);
      top[k] = v < 0 ? -v : v;
    }
    for (size_t p = 0; p < size_t(kPhases); ++p) {
      std::array<Lanes, kRun / kLanes> y{};
      for (size_t i = 0; i < size_t(kTaps); ++i) {
        const float h = kernel[p][i];
        for (size_t k = 0; k < y.size(); ++k) {
          Lanes v;
          std::memcpy(&v, x.data() + k * kLanes + i, sizeof v);
          y[k] += h * v;
        }
      }
      for (size_t k = 0; k < y.size(); ++k) {
        const Lanes m = y[k] < 0 ? -y[k] : y[k];
        top[k] = top[k] > m ? top[k] : m;
      }
    }
    std::array<float, kRun> most{};
    std::memcpy(most.data(), top.data(), sizeof most);
    // Windows past `count` read the zeros after its samples: not the stream's, so left out.
    for (size_t w = 0; w < n; ++w) {
      peak = std::max(peak, most[w]);
    }
  }
  return peak;
}

float InterSamplePeak::Gain() {
  static const float gain = [] {
    float most = 1;
    for (const auto& phase : TheKernel()) {
      float sum = 0;
      for (float h : phase) {
        sum += std::fabs(h);
      }
      most = std::max(most, sum);
    }
    return most;
  }();
  return gain;
}

}  // namespace tw
