#pragma once

#include <QObject>

class QWidget;

namespace tw {

struct CommandControls;

class Station;

// Wires the main menu's entries and the status strip's buttons whose commands belong to the
// playlist and the station itself, as the window gathered them (CommandControls).
class WindowCommands : public QObject {
  Q_OBJECT
 public:
  WindowCommands(QWidget* window, Station& station, const CommandControls& controls);
};

}  // namespace tw
