#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tw {

// Every button and menu entry of that name under window, enabled and running the command
// (one command often has several controls: a menu entry, a tool button, a tray entry).
void Command(QWidget* window, const QString& name, const std::function<void()>& run);

}  // namespace tw
