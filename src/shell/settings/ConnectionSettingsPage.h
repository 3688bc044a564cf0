#pragma once

#include <QWidget>

namespace tw {

class Station;

// Settings page "Соединение": how the station watches its connection.
class ConnectionSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit ConnectionSettingsPage(Station& station, QWidget* parent = nullptr);
};

}  // namespace tw
