#pragma once

#include <QObject>

class QWidget;

namespace tw {

class Station;

// Wires the main menu's entries and the status strip's buttons whose commands belong to the
// playlist and the station itself, by the entries' object names (WireCommand). Create it
// once the window holds its menus and strips.
class WindowCommands : public QObject {
  Q_OBJECT
 public:
  WindowCommands(QWidget* window, Station& station);
};

}  // namespace tw
