#pragma once

#include <QWidget>

namespace tw {

class Playlist;
class StationSettings;
class SystemIntegration;

// Settings page "Система": start-up switches and the process priority.
class SystemSettingsPage : public QWidget {
  Q_OBJECT
 public:
  SystemSettingsPage(StationSettings& settings, Playlist& playlist, SystemIntegration& system,
                     QWidget* parent = nullptr);
};

}  // namespace tw
