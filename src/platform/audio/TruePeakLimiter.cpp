#include "platform/audio/TruePeakLimiter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tw {

namespace {

constexpr int kTaps = 2 * TruePeakLimiter::kHalfTaps;
constexpr int kPhases = 3;  // the points a quarter, a half and three quarters between samples

// Hann-windowed sinc interpolators: kernel[p][i] weighs history frame i for the point
// (p + 1) / 4 past the centre frame (history index kHalfTaps - 1).
using Kernel = std::array<std::array<float, kTaps>, kPhases>;

Kernel MakeKernel() {
  Kernel kernel{};
  for (int p = 0; p < kPhases; ++p) {
    const double frac = (p + 1) / 4.0;
    for (int i = 0; i < kTaps; ++i) {
      const double u = frac - (i - (TruePeakLimiter::kHalfTaps - 1));
      const double sinc = u == 0 ? 1 : std::sin(M_PI * u) / (M_PI * u);
      const double window = 0.5 * (1 + std::cos(M_PI * u / TruePeakLimiter::kHalfTaps));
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

void TruePeakLimiter::Begin(AudioFormat format, double ceilingDb) {
  channels_ = format.valid() ? format.channels : 0;
  ceiling_ = float(std::pow(10.0, ceilingDb / 20));
  // 50 ms to recover most of the way after a peak.
  release_ = format.valid() ? float(1 - std::exp(-1.0 / (0.05 * format.sampleRate))) : 1;
  history_.assign(size_t(kTaps) * size_t(channels_), 0.f);
  minRing_.assign(size_t(kHoldFrames) + 1, {});
  minHead_ = minSize_ = 0;
  pushed_ = 0;
  envelope_ = 1;
  average_.assign(size_t(kAttackFrames), 1.f);
  averageAt_ = 0;
  averageSum_ = kAttackFrames;
  delay_.assign(size_t(kDelayFrames) * size_t(channels_), 0.f);
  delayAt_ = 0;
}

float TruePeakLimiter::Needed() const {
  const Kernel& kernel = TheKernel();
  float peak = 0;
  for (int c = 0; c < channels_; ++c) {
    peak = std::max(peak, std::fabs(history_[size_t(kHalfTaps - 1) * channels_ + c]));
    for (int p = 0; p < kPhases; ++p) {
      float y = 0;
      for (int i = 0; i < kTaps; ++i) {
        y += kernel[size_t(p)][size_t(i)] * history_[size_t(i) * channels_ + c];
      }
      peak = std::max(peak, std::fabs(y));
    }
  }
  return peak > ceiling_ ? ceiling_ / peak : 1.f;
}

float TruePeakLimiter::Hold(float needed) {
  // The minimum over the last kHoldFrames needed gains, kept as a ring of ever larger
  // candidates (the front is the minimum).
  const size_t cap = minRing_.size();
  while (minSize_ > 0 && minRing_[(minHead_ + minSize_ - 1) % cap].gain >= needed) {
    --minSize_;
  }
  minRing_[(minHead_ + minSize_) % cap] = {pushed_, needed};
  ++minSize_;
  while (minRing_[minHead_].at <= pushed_ - kHoldFrames) {
    minHead_ = (minHead_ + 1) % cap;
    --minSize_;
  }
  ++pushed_;
  const float held = minRing_[minHead_].gain;
  // Down at once, up by the release: never above the held gain.
  envelope_ = held < envelope_ ? held : envelope_ + (held - envelope_) * release_;
  averageSum_ += envelope_ - average_[averageAt_];
  average_[averageAt_] = envelope_;
  averageAt_ = (averageAt_ + 1) % average_.size();
  return float(averageSum_ / kAttackFrames);
}

void TruePeakLimiter::Process(float* interleaved, int frames) {
  if (channels_ <= 0) {
    return;
  }
  const size_t ch = size_t(channels_);
  for (int f = 0; f < frames; ++f) {
    float* frame = interleaved + size_t(f) * ch;
    std::memmove(history_.data(), history_.data() + ch, (history_.size() - ch) * sizeof(float));
    std::memcpy(history_.data() + history_.size() - ch, frame, ch * sizeof(float));
    // The averaged gain is below every needed gain within kHalfTaps frames either side of
    // the frame leaving the delay line now.
    const float gain = Hold(Needed());
    float* delayed = delay_.data() + delayAt_ * ch;
    for (size_t c = 0; c < ch; ++c) {
      const float in = frame[c];
      frame[c] = delayed[c] * gain;
      delayed[c] = in;
    }
    delayAt_ = (delayAt_ + 1) % size_t(kDelayFrames);
  }
}

}  // namespace tw
