#include "platform/audio/TruePeakLimiter.h"

#include "platform/audio/InterSamplePeak.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tw {

static_assert(TruePeakLimiter::kHalfTaps == InterSamplePeak::kHalfTaps);

void TruePeakLimiter::Begin(AudioFormat format, double ceilingDb) {
  channels_ = format.valid() ? format.channels : 0;
  ceiling_ = float(std::pow(10.0, ceilingDb / 20));
  // 50 ms to recover most of the way after a peak.
  release_ = format.valid() ? float(1 - std::exp(-1.0 / (0.05 * format.sampleRate))) : 1;
  history_.assign(size_t(InterSamplePeak::kTaps) * size_t(channels_), 0.f);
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
  const float peak = InterSamplePeak::Around(history_.data(), channels_);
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
  // The last step home (a hundredth of a decibel): the release alone would stop short of it
  // in single precision, and the limiter would never go idle again.
  if (held - envelope_ < 1e-4f) {
    envelope_ = held;
  }
  averageSum_ += envelope_ - average_[averageAt_];
  average_[averageAt_] = envelope_;
  averageAt_ = (averageAt_ + 1) % average_.size();
  return float(averageSum_ / kAttackFrames);
}

bool TruePeakLimiter::Idle() const {
  return envelope_ == 1.f &&
         std::all_of(average_.begin(), average_.end(), [](float g) { return g == 1.f; });
}

void TruePeakLimiter::Process(float* interleaved, int frames) {
  if (channels_ <= 0 || frames <= 0) {
    return;
  }
  const size_t ch = size_t(channels_);
  // The usual block: far enough below the ceiling that no point between its samples can
  // reach it, with no gain still recovering. It only passes the delay line.
  float most = 0;
  for (size_t i = 0, n = size_t(frames) * ch; i < n; ++i) {
    most = std::max(most, std::fabs(interleaved[i]));
  }
  for (float v : history_) {
    most = std::max(most, std::fabs(v));
  }
  if (most * InterSamplePeak::Gain() < ceiling_ && Idle()) {
    // The history ends with the block's last frames; the held gains were all unity, which
    // no later gain is above.
    const size_t keep = std::min(history_.size(), size_t(frames) * ch);
    std::memmove(history_.data(), history_.data() + keep, (history_.size() - keep) * sizeof(float));
    std::memcpy(history_.data() + history_.size() - keep, interleaved + size_t(frames) * ch - keep,
                keep * sizeof(float));
    for (int f = 0; f < frames; ++f) {
      float* frame = interleaved + size_t(f) * ch;
      float* delayed = delay_.data() + delayAt_ * ch;
      for (size_t c = 0; c < ch; ++c) {
        std::swap(frame[c], delayed[c]);
      }
      delayAt_ = (delayAt_ + 1) % size_t(kDelayFrames);
    }
    minSize_ = 0;
    pushed_ += frames;
    return;
  }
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
