/*
 * Tracks the highest true peak of a stream in blocks of any size. Add appends the block to the
 * frames carried over, raises the peak by plain samples first and interpolates only where that
 * could raise it further, then keeps the tail for the next call.
 */
#include "platform/audio/TruePeakMeter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/audio/InterSamplePeak.h"

namespace tw {

namespace {

constexpr size_t kKeep = InterSamplePeak::kTaps - 1;  // frames carried to the next block
constexpr size_t kChunk = InterSamplePeak::kRun;      // points judged together

}  // namespace

TruePeakMeter::TruePeakMeter(int channels)
    : channels_(std::max(channels, 1)), work_(kKeep * size_t(channels_), 0.f) {}

void TruePeakMeter::Add(const float* interleaved, int frames) {
  if (frames <= 0) {
    return;
  }
  const size_t ch = size_t(channels_);
  work_.insert(work_.end(), interleaved, interleaved + size_t(frames) * ch);
  const size_t total = work_.size() / ch;
  // The buffer starts with kKeep frames (silence at first), so there are as many windows as new
  // frames.
  const size_t windows = total - kKeep;  // each centred on one frame, once over the stream
  const float gain = InterSamplePeak::Gain();
  for (size_t a = 0; a < windows; a += kChunk) {
    const size_t n = std::min(kChunk, windows - a);
    // Every sample any of these windows reads.
    float most = 0;
    for (size_t i = a * ch, end = (a + n + kKeep) * ch; i < end; ++i) {
      most = std::max(most, std::fabs(work_[i]));
    }
    best_ = std::max(best_, most);
    if (most * gain <= best_) {
      continue;
    }
    best_ = std::max(best_, InterSamplePeak::AroundRun(work_.data() + a * ch, channels_, int(n)));
  }
  // Without these kKeep frames, peaks across a block boundary would be missed.
  work_.erase(work_.begin(), work_.end() - long(kKeep * ch));
}

double TruePeakMeter::PeakDb() const {
  return best_ > 0 ? 20.0 * std::log10(double(best_)) : -std::numeric_limits<double>::infinity();
}

}  // namespace tw
