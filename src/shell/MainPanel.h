#pragma once

#include <QWidget>

class QAbstractButton;
class QMenu;

namespace tw {

class Station;

// The main panel ("Panel1") at the top of the window: the broadcast buttons, the main menu
// button, the lamps, the broadcast status and the playlist counters. The broadcast commands
// come with the broadcast facet; until then their buttons are disabled.
class MainPanel : public QWidget {
  Q_OBJECT
 public:
  MainPanel(Station& station, QMenu* mainMenu, QWidget* parent = nullptr);

  // The preview player's level meter; the preview feeds it by its name "PreviewLevel".
  QWidget* PreviewMeter() const { return previewMeter_; }

  // The buttons whose commands the window's command sets wire (built disabled).
  struct Buttons {
    QAbstractButton* startRadio = nullptr;     // Button1
    QAbstractButton* stopRadio = nullptr;      // Button2
    QAbstractButton* previousTrack = nullptr;  // Button16
    QAbstractButton* nextTrack = nullptr;      // Button17
    QAbstractButton* microphone = nullptr;     // ButtonRecordMode
    QAbstractButton* publish = nullptr;        // sSpeedButton1
  };
  const Buttons& Commands() const { return buttons_; }

 signals:
  void TrayRequested();

 private:
  QWidget* previewMeter_ = nullptr;
  Buttons buttons_;
};

}  // namespace tw
