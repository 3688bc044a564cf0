/*
 * Creates the action as a child of the bar and returns it for the caller to connect, while the
 * object name goes to the button.
 */
#include "shell/ToolCommand.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

namespace tw {

QAction* AddToolCommand(QToolBar* bar, const QString& name, const QString& text,
                        const QString& hint) {
  auto* action = new QAction(text, bar);
  action->setToolTip(hint.isEmpty() ? text : hint);
  bar->addAction(action);
  // The button can be looked up only after addAction(), because the bar makes it there.
  if (QWidget* button = bar->widgetForAction(action)) {
    button->setObjectName(name);
  }
  return action;
}

}  // namespace tw
