#pragma once

#include <QWidget>

namespace tw {

class StationSettings;

// Settings page "Радио": the radio port, the broadcast switches, the listener limits and
// thresholds, the forced restart.
class RadioSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit RadioSettingsPage(StationSettings& settings, QWidget* parent = nullptr);
};

}  // namespace tw
