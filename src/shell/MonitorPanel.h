#pragma once

#include <QWidget>

class QAbstractButton;

namespace tw {

class Station;

// The monitor panel sPanel16 ("listen as a listener") in the status strip: listen
// (sSpeedButton15) and stop (sSpeedButton16), both run by the window's player commands with
// the menu entries; "Скрыть" (sLabel22), which hides the panel and clears sCheckBox3;
// "Настройки качества" (sButton1); the volume slider sTrackBar1. It shows while the monitor
// panel switch is on.
class MonitorPanel : public QWidget {
  Q_OBJECT
 public:
  explicit MonitorPanel(Station& station, QWidget* parent = nullptr);

  // sSpeedButton15 and sSpeedButton16, wired by the window's player commands.
  QAbstractButton* ListenButton() const { return listen_; }
  QAbstractButton* StopButton() const { return stop_; }

 private:
  QAbstractButton* listen_ = nullptr;
  QAbstractButton* stop_ = nullptr;
};

}  // namespace tw
