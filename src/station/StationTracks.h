#pragma once

#include "station/TrackCommands.h"

namespace tw {

class Station;

// The station's track commands as they are at each call (the broadcast control plugs its own
// in and out), for a wrapper that must hold one object. Main thread only.
class StationTracks final : public TrackCommands {
 public:
  explicit StationTracks(Station& station) : station_(station) {}

  void NextTrack() override;
  void PreviousTrack() override;
  void PlaySelectedRow() override;

 private:
  Station& station_;
};

}  // namespace tw
