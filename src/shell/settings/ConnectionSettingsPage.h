#pragma once

#include <QWidget>

namespace tw {

class StationSettings;

// Settings page "Соединение": how the station watches its connection.
class ConnectionSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit ConnectionSettingsPage(StationSettings& settings, QWidget* parent = nullptr);
};

}  // namespace tw
