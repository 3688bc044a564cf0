#pragma once

#include <QString>
#include <functional>

class QObject;

namespace tw {

// Wires a command to every button and menu entry of that object name below root (the main
// window holds the main and tray menus too): each is enabled and runs the command. Entries
// are built disabled, so one whose command is not wired yet stays visibly unusable. Returns
// how many controls were wired.
int WireCommand(QObject* root, const QString& name, const std::function<void()>& run);

}  // namespace tw
