#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <stop_token>

#include "platform/audio/AudioFormat.h"

namespace tw {

// One conversion of an audio file to a constant-bitrate MP3: decode (mono or stereo as the
// file has it, resampled only when an MP3 of that bitrate cannot carry the file's rate),
// encode with the bit reservoir off, copy the source's tags into an ID3v2 tag.
//
// Thread contract: Run is the body of the conversion worker and blocks until the file is
// done, has failed or a stop is requested of `stop`; it touches nothing but the two files, and
// calls `progress` on the worker's thread.
class Mp3ConversionJob {
 public:
  struct Request {
    QString source;
    QString output;  // must not exist yet: the job never replaces a file
    int kbps = 320;
    AudioContainer container = AudioContainer::Probe;
  };

  enum class Outcome { kDone, kFailed, kStopped };
  struct Result {
    Outcome outcome = Outcome::kDone;
    QString error;  // the reason of a failure
  };

  // The decoder for the source's extension (any case); none for other types.
  static std::optional<AudioContainer> ContainerFor(const QString& path);

  // A failure removes what it wrote; a stop leaves the part written, closed and playable.
  // progress is given each new percentage, 100 once the file is complete.
  static Result Run(const Request& request, const std::stop_token& stop,
                    const std::function<void(int)>& progress);
};

}  // namespace tw
