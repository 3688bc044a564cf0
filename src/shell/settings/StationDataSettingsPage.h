#pragma once

#include <QWidget>

namespace tw {

class Station;

// Settings page "Данные радиостанции": what the station tells about itself, "Доступно
// голосование" and "Обновить данные", which sends it to the players at once; the group
// "Текст в ID3 заголовках радио" with the now-playing announcer's controls.
class StationDataSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit StationDataSettingsPage(Station& station, QWidget* parent = nullptr);
};

}  // namespace tw
