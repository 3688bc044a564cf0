#pragma once

#include <QString>

class QAction;
class QToolBar;

namespace tw {

// Adds a command to a tool bar as an action of the bar: the bar makes its button, named
// name as the window's design names it, and offers the action in its overflow menu when a
// narrow window cannot show the button. The hint is the text unless given.
QAction* AddToolCommand(QToolBar* bar, const QString& name, const QString& text,
                        const QString& hint = {});

}  // namespace tw
