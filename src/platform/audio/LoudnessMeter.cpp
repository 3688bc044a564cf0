/*
 * Wraps a libebur128 state in a movable object and translates its results. Open creates the state,
 * Add feeds it, and Integrated and PeakDb may be asked at any point for what has been added so
 * far; with no state they answer none and minus infinity.
 */
#include "platform/audio/LoudnessMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace tw {

struct LoudnessMeter::State {
  explicit State(ebur128_state* s) : st(s) {}
  ~State() { ebur128_destroy(&st); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ebur128_state* st;
};

// Defaulted here rather than in the header because unique_ptr needs the complete State to destroy
// it.
LoudnessMeter::LoudnessMeter() = default;
LoudnessMeter::~LoudnessMeter() = default;
LoudnessMeter::LoudnessMeter(LoudnessMeter&&) noexcept = default;
LoudnessMeter& LoudnessMeter::operator=(LoudnessMeter&&) noexcept = default;

Result LoudnessMeter::Open(AudioFormat format, Peak peak) {
  // Dropped before the checks, so a failed Open leaves the meter closed.
  state_.reset();
  if (!format.valid()) {
    return Result::Fail(u"No audio format to measure"_s);
  }
  int mode = EBUR128_MODE_I;
  if (peak == Peak::kTrue) {
    mode |= EBUR128_MODE_TRUE_PEAK;
  } else if (peak == Peak::kSample) {
    mode |= EBUR128_MODE_SAMPLE_PEAK;
  }
  ebur128_state* st = ebur128_init(unsigned(format.channels), unsigned(format.sampleRate), mode);
  if (!st) {
    return Result::Fail(u"The loudness meter cannot start"_s);
  }
  state_ = std::make_unique<State>(st);
  channels_ = format.channels;
  peak_ = peak;
  return Result::Ok();
}

void LoudnessMeter::Close() {
  state_.reset();
}

void LoudnessMeter::Add(const float* interleaved, int frames) {
  if (state_ && frames > 0) {
    ebur128_add_frames_float(state_->st, interleaved, size_t(frames));
  }
}

std::optional<double> LoudnessMeter::Integrated() const {
  // The library reports minus infinity when no block passes the gate; the finite check turns that
  // into none.
  double lufs = 0;
  if (!state_ || ebur128_loudness_global(state_->st, &lufs) != EBUR128_SUCCESS ||
      !std::isfinite(lufs)) {
    return std::nullopt;
  }
  return lufs;
}

double LoudnessMeter::PeakDb() const {
  double peak = 0;
  for (int c = 0; state_ && peak_ != Peak::kNone && c < channels_; ++c) {
    double p = 0;
    const int r = peak_ == Peak::kTrue ? ebur128_true_peak(state_->st, unsigned(c), &p)
                                       : ebur128_sample_peak(state_->st, unsigned(c), &p);
    if (r == EBUR128_SUCCESS) {
      // Peaks are linear here, so the largest channel is converted once, below: 0.5 becomes 20 *
      // log10(0.5), about -6.02 dB.
      peak = std::max(peak, p);
    }
  }
  return peak > 0 ? 20.0 * std::log10(peak) : -std::numeric_limits<double>::infinity();
}

}  // namespace tw
