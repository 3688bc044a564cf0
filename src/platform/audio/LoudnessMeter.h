#pragma once

#include <memory>
#include <optional>

#include "platform/Result.h"
#include "platform/audio/AudioFormat.h"

namespace tw {

// EBU R128 measurement of a stream of interleaved float frames (libebur128): the gated
// integrated loudness and the peak of everything added so far. The first channels count as
// left, right, centre, left and right surround; any further channel is not weighed.
// One thread at a time.
class LoudnessMeter {
 public:
  // kNone measures the loudness alone, for a caller that finds the peak by other means.
  enum class Peak { kNone, kSample, kTrue };

  LoudnessMeter();
  ~LoudnessMeter();
  LoudnessMeter(LoudnessMeter&&) noexcept;
  LoudnessMeter& operator=(LoudnessMeter&&) noexcept;

  // Starts a new measurement of this format; the one before is dropped.
  Result Open(AudioFormat format, Peak peak);
  bool IsOpen() const { return state_ != nullptr; }
  void Close();

  void Add(const float* interleaved, int frames);
  // The integrated loudness in LUFS; none while nothing added rises above the absolute gate
  // (silence, or less than one 400 ms block).
  std::optional<double> Integrated() const;
  // The highest peak of all channels in dB (sample or true peak as opened); -inf for silence
  // or when opened without a peak.
  double PeakDb() const;

 private:
  struct State;  // owns libebur128's state, kept out of this header
  std::unique_ptr<State> state_;
  int channels_ = 0;
  Peak peak_ = Peak::kSample;
};

}  // namespace tw
