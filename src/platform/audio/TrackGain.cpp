/*
 * Applies one track's loudness gain to its blocks. Begin looks the track up, then each Process
 * asks Wanted for a gain, limits how far it may move from the last block's, and multiplies the
 * samples by a ramp. Wanted reads the block before it is scaled, so the meter hears the track
 * itself and not its own correction.
 */
#include "platform/audio/TrackGain.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/LoudnessScanner.h"
#include "platform/audio/LoudnessTable.h"
#include "platform/audio/RealTimeMixer.h"

namespace tw {

namespace {

float Linear(double db) {
  return float(std::pow(10.0, db / 20.0));
}

}  // namespace

void TrackGain::Begin(AudioFormat format, const QString& path) {
  format_ = format;
  path_ = path;
  seen_ = table_ ? table_->Generation() : 0;
  const auto known = table_ ? table_->Find(path) : std::nullopt;
  measured_ = known.has_value();
  lufs_ = known ? known->lufs : 0;
  first_ = true;
  meter_.Close();
}

double TrackGain::Wanted(double targetLufs, const float* interleaved, int frames) {
  const double aim = targetLufs + RealTimeMixer::kInputShareDb;
  if (measured_) {
    // Silence is left as it is: a boost would only raise its noise.
    return lufs_ <= LoudnessScanner::kSilentLufs ? 0 : std::min(aim - lufs_, kMaxGainDb);
  }
  if (!meter_.IsOpen() && !meter_.Open(format_, LoudnessMeter::Peak::kSample)) {
    return 0;
  }
  meter_.Add(interleaved, frames);
  const auto sofar = meter_.Integrated();
  const double wanted = sofar ? std::min(aim - *sofar, kMaxGainDb) : 0;
  // A sample peak of 0 dBFS so far caps the gain at kInputShareDb - 1 dB, however quiet the track
  // measures.
  return std::min(wanted, kCeilingDbtp + RealTimeMixer::kInputShareDb - meter_.PeakDb());
}

void TrackGain::Process(float* interleaved, int frames) {
  if (!table_ || frames <= 0 || !format_.valid()) {
    return;
  }
  const auto target = table_->Target();
  if (!target && currentDb_ == 0) {
    first_ = false;
    return;  // off: the frames pass untouched
  }
  // The look-up is repeated only when the table has changed. The generation is noted before Find,
  // so an entry added in between causes another look-up next block.
  if (!measured_ && table_->Generation() != seen_) {
    seen_ = table_->Generation();
    if (const auto known = table_->Find(path_)) {
      measured_ = true;
      lufs_ = known->lufs;
      meter_.Close();
    }
  }
  const double wanted = target ? Wanted(*target, interleaved, frames) : 0;
  double next = wanted;
  if (!first_) {
    // A block of 480 frames at 48000 Hz may move the gain by 12 * 480 / 48000 = 0.12 dB.
    const double step = kSlewDbPerSecond * frames / format_.sampleRate;
    next = std::clamp(wanted, currentDb_ - step, currentDb_ + step);
  }
  const float from = Linear(first_ ? next : currentDb_);
  const float to = Linear(next);
  first_ = false;
  currentDb_ = next;
  applied_.store(next, std::memory_order_relaxed);
  const int channels = format_.channels;
  if (from == to) {
    for (size_t i = 0, n = size_t(frames) * size_t(channels); i < n; ++i) {
      interleaved[i] *= to;
    }
    return;
  }
  const float delta = (to - from) / float(frames);
  for (int f = 0; f < frames; ++f) {
    // Counting from f + 1 puts the last frame exactly at the new gain, where the next block's ramp
    // starts.
    const float g = from + delta * float(f + 1);
    float* frame = interleaved + size_t(f) * size_t(channels);
    for (int c = 0; c < channels; ++c) {
      frame[c] *= g;
    }
  }
}

}  // namespace tw
