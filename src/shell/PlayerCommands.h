#pragma once

#include <QObject>

class QWidget;

namespace tw {

struct CommandControls;

class Station;

// Ties the window's player controls, as the window gathered them (CommandControls), to the
// local players: "Включить прослушивание" and "Остановить прослушивание" (menu
// N106/N107, buttons sSpeedButton15/16), "Прослушать" of the selected playlist row
// (PlayPreview1, sSpeedButton8), the monitor panel's switch sCheckBox3 and the
// monitor's level bar ProgressBar7.
class PlayerCommands : public QObject {
  Q_OBJECT
 public:
  PlayerCommands(QWidget* window, Station& station, const CommandControls& controls);
};

}  // namespace tw
