#pragma once

#include <QWidget>

namespace tw {

class Playlist;
class StationSettings;
struct RadioOptions;

// Settings page "Радио": the radio port, the broadcast switches, the listener limits and
// thresholds, the play order, the forced restart and the station genre.
class RadioSettingsPage : public QWidget {
  Q_OBJECT
 public:
  RadioSettingsPage(StationSettings& settings, RadioOptions& options, Playlist& playlist,
                    QWidget* parent = nullptr);
};

}  // namespace tw
