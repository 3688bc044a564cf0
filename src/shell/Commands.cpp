/*
 * Finds the buttons and the actions below a window by object name and connects each one's click or
 * trigger to a single callable; an unmatched name changes nothing.
 */
#include "shell/Commands.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

namespace tw {

void Command(QWidget* window, const QString& name, const std::function<void()>& run) {
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>(name)) {
    button->setEnabled(true);
    QObject::connect(button, &QAbstractButton::clicked, window, run);
  }
  for (QAction* action : window->findChildren<QAction*>(name)) {
    action->setEnabled(true);
    QObject::connect(action, &QAction::triggered, window, run);
  }
}

}  // namespace tw
