#include "platform/audio/LoudnessScanner.h"

#include <algorithm>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/LoudnessMeter.h"
#include "platform/audio/TruePeakMeter.h"

using namespace Qt::StringLiterals;

namespace tw {

Result LoudnessScanner::Measure(const QString& path, TrackLoudness* out,
                                const std::atomic<bool>* cancel) {
  AudioDecoder decoder;
  if (Result r = decoder.Open(path, OutputChannels::AsFile); !r) {
    return r;
  }
  LoudnessMeter meter;
  // The loudness by libebur128; the true peak by a meter that oversamples only where a new
  // highest peak may lie, which costs a fraction of oversampling everything.
  if (Result r = meter.Open(decoder.Format(), LoudnessMeter::Peak::kNone); !r) {
    return r;
  }
  TruePeakMeter peak(decoder.Format().channels);
  constexpr int kFrames = 8192;
  std::vector<float> block(size_t(kFrames) * size_t(decoder.Format().channels));
  while (const int got = decoder.Read(block.data(), kFrames)) {
    if (cancel && cancel->load(std::memory_order_relaxed)) {
      return Result::Fail(u"Cancelled"_s);
    }
    meter.Add(block.data(), got);
    peak.Add(block.data(), got);
  }
  out->lufs = std::max(meter.Integrated().value_or(kSilentLufs), kSilentLufs);
  out->peakDb = std::max(peak.PeakDb(), -200.0);
  return Result::Ok();
}

}  // namespace tw
