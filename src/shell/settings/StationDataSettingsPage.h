#pragma once

#include <QWidget>

namespace tw {

class StationSettings;

// Settings page "Данные радиостанции": what the station tells about itself.
class StationDataSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit StationDataSettingsPage(StationSettings& settings, QWidget* parent = nullptr);
};

}  // namespace tw
