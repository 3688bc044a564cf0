#include "stats/NotingTrackCommands.h"

#include "stats/StatsRecorder.h"

namespace tw {

void NotingTrackCommands::NextTrack() {
  recorder_.NoteEnd(cause_);
  commands_.NextTrack();
}

void NotingTrackCommands::PreviousTrack() {
  recorder_.NoteEnd(cause_);
  commands_.PreviousTrack();
}

void NotingTrackCommands::PlaySelectedRow() {
  recorder_.NoteEnd(cause_);
  commands_.PlaySelectedRow();
}

}  // namespace tw
