/*
 * Searches at any depth below root for controls of one name, then enables and connects them.
 * Controls made later are missed, and a second call for a name runs its command twice per click.
 */
#include "shell/NamedCommand.h"

#include <QAbstractButton>
#include <QAction>

namespace tw {

int WireCommand(QObject* root, const QString& name, const std::function<void()>& run) {
  int wired = 0;
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>(name)) {
    button->setEnabled(true);
    QObject::connect(button, &QAbstractButton::clicked, root, run);
    ++wired;
  }
  for (QAction* action : root->findChildren<QAction*>(name)) {
    action->setEnabled(true);
    QObject::connect(action, &QAction::triggered, root, run);
    ++wired;
  }
  return wired;
}

}  // namespace tw
