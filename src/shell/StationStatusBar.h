#pragma once

#include <QStatusBar>

class QLabel;

namespace tw {

class Station;

// "StatusBar1": two sections, 350 and 50 pixels wide, showing the station's status message and
// the last incoming chat message.
class StationStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  static constexpr int kMessageWidth = 350;
  static constexpr int kChatWidth = 50;

  explicit StationStatusBar(Station& station, QWidget* parent = nullptr);
};

}  // namespace tw
