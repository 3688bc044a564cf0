#pragma once

#include <QWidget>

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

 signals:
  void TrayRequested();

 private:
  QWidget* previewMeter_ = nullptr;
};

}  // namespace tw
