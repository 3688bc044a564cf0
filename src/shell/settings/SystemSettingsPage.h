#pragma once

#include <QWidget>

namespace tw {

class StationSettings;

// Settings page "Система": start-up switches and the process priority.
class SystemSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit SystemSettingsPage(StationSettings& settings, QWidget* parent = nullptr);
};

}  // namespace tw
