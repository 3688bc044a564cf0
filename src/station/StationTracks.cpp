/*
 * Forwards each track command to whatever Station::Tracks() returns at that moment, keeping no
 * pointer between calls.
 */
#include "station/StationTracks.h"

#include "station/Station.h"

namespace tw {

void StationTracks::NextTrack() {
  station_.Tracks().NextTrack();
}
void StationTracks::PreviousTrack() {
  station_.Tracks().PreviousTrack();
}
void StationTracks::PlaySelectedRow() {
  station_.Tracks().PlaySelectedRow();
}

}  // namespace tw
