#pragma once

#include <QWidget>

namespace tw {

class Station;

// Settings page "Данные радиостанции": what the station tells about itself, "Доступно
// голосование" and "Обновить данные", which sends it to the players at once.
class StationDataSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit StationDataSettingsPage(Station& station, QWidget* parent = nullptr);
};

}  // namespace tw
