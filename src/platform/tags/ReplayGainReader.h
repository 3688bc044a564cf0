#pragma once

#include <QString>
#include <optional>

#include "platform/audio/TrackLoudness.h"

namespace tw {

// A file's loudness as its ReplayGain tags state it (ID3v2 TXXX frames, Vorbis comments, APE
// and MP4 items, read by TagLib): the track gain, else the album gain, with the peak of the
// same kind. ReplayGain 2.0 gains bring a track to -18 LUFS, so the loudness is -18 minus the
// gain. A value that is not a number of a plausible size counts as absent; a missing peak is
// taken as full scale. Any thread; never throws, whatever the file holds.
class ReplayGainReader {
 public:
  static constexpr double kReferenceLufs = -18;

  static std::optional<TrackLoudness> Read(const QString& path);
};

}  // namespace tw
