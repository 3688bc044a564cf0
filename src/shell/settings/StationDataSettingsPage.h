#pragma once

#include <QWidget>

namespace tw {

class NowPlayingAnnouncer;
class StationSettings;

// Settings page "Данные радиостанции": what the station tells about itself.
class StationDataSettingsPage : public QWidget {
  Q_OBJECT
 public:
  // With the announcer, the group "Текст в ID3 заголовках радио" carries its controls too.
  explicit StationDataSettingsPage(StationSettings& settings,
                                   NowPlayingAnnouncer* announcer = nullptr,
                                   QWidget* parent = nullptr);
};

}  // namespace tw
