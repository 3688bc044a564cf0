/*
 * Brackets each track command between MoveBy and MoveDone, so a Moving() call that reaches the
 * recorder while the command runs is noted under cause_.
 */
#include "stats/NotingTrackCommands.h"

#include "stats/StatsRecorder.h"

namespace tw {

void NotingTrackCommands::NextTrack() {
  recorder_.MoveBy(cause_);
  commands_.NextTrack();
  recorder_.MoveDone();
}

void NotingTrackCommands::PreviousTrack() {
  recorder_.MoveBy(cause_);
  commands_.PreviousTrack();
  recorder_.MoveDone();
}

void NotingTrackCommands::PlaySelectedRow() {
  recorder_.MoveBy(cause_);
  commands_.PlaySelectedRow();
  recorder_.MoveDone();
}

}  // namespace tw
