#include "shell/WheelGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QSlider>

namespace tw {
namespace {

bool IsField(const QWidget* widget) {
  return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
         qobject_cast<const QComboBox*>(widget) != nullptr ||
         qobject_cast<const QSlider*>(widget) != nullptr;
}

// The field the wheel event is for: the widget itself, or the field it is part of (a spin
// box's line edit).
QWidget* FieldOf(QObject* watched) {
  auto* widget = qobject_cast<QWidget*>(watched);
  for (int depth = 0; widget != nullptr && depth < 2; ++depth) {
    if (IsField(widget)) {
      return widget;
    }
    widget = widget->parentWidget();
  }
  return nullptr;
}

}  // namespace

void WheelGuard::Install() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || app->findChild<WheelGuard*>(QString(), Qt::FindDirectChildrenOnly)) {
    return;
  }
  app->installEventFilter(new WheelGuard(app));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel) {
    return false;
  }
  QWidget* field = FieldOf(watched);
  if (field == nullptr || field->hasFocus()) {
    return false;
  }
  // Unhandled here: the application hands the wheel to the parent, so the page scrolls.
  event->ignore();
  return true;
}

}  // namespace tw
