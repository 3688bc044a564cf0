#pragma once

#include <QString>
#include <atomic>

#include "platform/Result.h"
#include "platform/audio/TrackLoudness.h"

namespace tw {

// The loudness of a whole file: decoded at its own rate and channels and measured by EBU R128
// (integrated loudness and true peak). A file with nothing above the absolute gate (silence)
// measures kSilentLufs. Any thread; blocks on the file system and the decoding.
class LoudnessScanner {
 public:
  // The absolute gate of EBU R128: a track that never rises above it is silence.
  static constexpr double kSilentLufs = -70;

  // Fails when the file cannot be decoded or `cancel` was set meanwhile.
  static Result Measure(const QString& path, TrackLoudness* out,
                        const std::atomic<bool>* cancel = nullptr);
};

}  // namespace tw
