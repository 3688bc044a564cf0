#pragma once

#include "stats/AudienceCounts.h"

namespace tw {

class PeerServer;
class StreamOutput;

// The audience the history samples, as the station's servers count it: the stream output's
// listeners by format, the connections of the chat port and of the service port. Main thread.
class StationAudience final : public AudienceCounts {
 public:
  StationAudience(const StreamOutput& stream, const PeerServer& chat, const PeerServer& service)
      : stream_(stream), chat_(chat), service_(service) {}

  ListenerSample Counts() const override;

 private:
  const StreamOutput& stream_;
  const PeerServer& chat_;
  const PeerServer& service_;
};

}  // namespace tw
