#pragma once

#include <QString>
#include <atomic>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/LoudnessMeter.h"
#include "platform/audio/RealTimeMixer.h"

namespace tw {

class LoudnessTable;

// The loudness normalisation of one open track: the gain that brings the track to the
// table's target, applied to its frames before they reach the mix.
//
// - A track the table knows plays at its gain from the first frame.
// - A track it does not know yet starts at a safe gain: what the loudness of its frames so
//   far asks for (unity until the first 400 ms are in), never more than takes the highest
//   peak so far to the limiter's ceiling. When the table learns the track (the background
//   measurement ends), the gain moves to the measured one.
// - Every change of gain is a ramp of at most kSlewDbPerSecond, so even the largest
//   correction ends within three seconds, and turning normalisation off or on mid-track
//   fades rather than jumps.
// - With normalisation off and the gain at unity, Process leaves the frames untouched, bit
//   for bit.
//
// Levels are those of the broadcast's output: the mixer halves its music input, so the gain
// aims RealTimeMixer::kInputShareDb higher than the target.
//
// Thread contract: Begin and Process on the audio engine thread (the owner of the open
// track); AppliedDb from any thread. The table may change from any thread meanwhile.
class TrackGain {
 public:
  // The most a track is raised, as heard in the broadcast's output: the make-up for the
  // mixer's halving comes on top, so a track 24 LU below the target still reaches it.
  static constexpr double kMaxBoostDb = 24;
  static constexpr double kMaxGainDb = kMaxBoostDb + RealTimeMixer::kInputShareDb;
  static constexpr double kSlewDbPerSecond = 12;
  // Where the limiter holds the output's true peak; the safe gain keeps peaks below it.
  static constexpr double kCeilingDbtp = -1;

  // No table: no normalisation at all.
  explicit TrackGain(const LoudnessTable* table = nullptr) : table_(table) {}
  void SetTable(const LoudnessTable* table) { table_ = table; }

  // A new track of this format begins (its frames come next).
  void Begin(AudioFormat format, const QString& path);
  // Applies the gain to `frames` interleaved frames of the track's format, in place.
  void Process(float* interleaved, int frames);

  // The gain applied now (dB; 0 while off).
  double AppliedDb() const { return applied_.load(std::memory_order_relaxed); }
  // Whether the gain is the track's measured one (known to the table), not the safe one.
  bool Measured() const { return measured_; }

 private:
  // The gain the track should have now, in dB.
  double Wanted(double targetLufs, const float* interleaved, int frames);

  const LoudnessTable* table_;
  AudioFormat format_;
  QString path_;
  unsigned seen_ = 0;  // the table's generation at the last look-up
  bool measured_ = false;
  double lufs_ = 0;    // the measured loudness, once measured_
  bool first_ = true;  // no frame processed yet: the gain starts where it should be
  double currentDb_ = 0;
  LoudnessMeter meter_;  // the safe gain's measure of the frames so far
  std::atomic<double> applied_{0};
};

}  // namespace tw
