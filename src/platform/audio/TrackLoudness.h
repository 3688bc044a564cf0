#pragma once

namespace tw {

// What normalisation needs to know of a track: its integrated loudness (LUFS, EBU R128
// gating) and its peak (dBFS; a true peak where it was measured, else a sample peak).
struct TrackLoudness {
  double lufs = 0;
  double peakDb = 0;

  bool operator==(const TrackLoudness&) const = default;
};

}  // namespace tw
