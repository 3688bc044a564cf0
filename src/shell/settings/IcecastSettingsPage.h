#pragma once

#include <QWidget>

namespace tw {

class StationSettings;

// Settings page "Icecast" (under "Соединение"): the source connection to an Icecast 2 server
// that carries the station's MP3 stream at a mount of its own, and its Opus and low MP3
// streams at theirs.
class IcecastSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit IcecastSettingsPage(StationSettings& settings, QWidget* parent = nullptr);
};

}  // namespace tw
