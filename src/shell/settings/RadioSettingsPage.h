#pragma once

#include <QWidget>

namespace tw {

class StationSettings;
struct RadioOptions;

// Settings page "Радио": the radio port, the broadcast switches, the listener limits and
// thresholds, the play order, the forced restart.
class RadioSettingsPage : public QWidget {
  Q_OBJECT
 public:
  RadioSettingsPage(StationSettings& settings, RadioOptions& options, QWidget* parent = nullptr);
};

}  // namespace tw
