#pragma once

#include "stats/ListenerSample.h"

namespace tw {

// Who is listening now, as the history samples it: the stream listeners of each format, the
// chat players, the service connections (the sample's time is left 0). Main thread only.
class AudienceCounts {
 public:
  virtual ~AudienceCounts() = default;
  virtual ListenerSample Counts() const = 0;
};

}  // namespace tw
