#pragma once

#include "station/TrackCommands.h"
#include "stats/TrackEnd.h"

namespace tw {

class StatsRecorder;

// The track commands as one kind of caller (the listeners' requests, the remote control) gets
// them: each move that happens is noted in the play history as that caller's. Main thread
// only.
class NotingTrackCommands final : public TrackCommands {
 public:
  NotingTrackCommands(TrackCommands& commands, StatsRecorder& recorder, TrackEnd cause)
      : commands_(commands), recorder_(recorder), cause_(cause) {}

  void NextTrack() override;
  void PreviousTrack() override;
  void PlaySelectedRow() override;

 private:
  TrackCommands& commands_;
  StatsRecorder& recorder_;
  TrackEnd cause_;
};

}  // namespace tw
