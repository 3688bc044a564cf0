/*
 * Joins one function to a list of mixed controls, telling actions from buttons by a run-time cast
 * because each kind announces its use through a different signal.
 */
#include "shell/CommandControls.h"

#include <QAbstractButton>
#include <QAction>

namespace tw {

void Wire(const CommandControls::Controls& controls, QObject* context,
          const std::function<void()>& run) {
  for (QObject* control : controls) {
    if (auto* action = qobject_cast<QAction*>(control)) {
      action->setEnabled(true);
      QObject::connect(action, &QAction::triggered, context, run);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      button->setEnabled(true);
      QObject::connect(button, &QAbstractButton::clicked, context, run);
    } else {
      // A null entry fails both casts and lands here too.
      Q_ASSERT_X(false, "Wire", "a command control is an action or a button");
    }
  }
}

}  // namespace tw
