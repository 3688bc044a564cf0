#pragma once

namespace tw {

// The operator's track commands as other facets call them: the listeners' skip requests and
// "#GET", the remote control. The broadcast control implements them; the station hands the
// callers its own, which tests may replace (Station::SetTrackCommands). Main thread only.
class TrackCommands {
 public:
  virtual ~TrackCommands() = default;

  // "Следующий": the next row (nothing on the last).
  virtual void NextTrack() = 0;
  // "Предыдущий": the previous row (nothing on row 0).
  virtual void PreviousTrack() = 0;
  // "Воспроизвести в радио": plays the playlist table's selected row.
  virtual void PlaySelectedRow() = 0;
};

}  // namespace tw
