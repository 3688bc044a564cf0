#pragma once

#include <QObject>

namespace tw {

// Keeps the mouse wheel from changing a field the operator never chose: a spin box, a combo
// box or a slider takes the wheel only while it has the keyboard focus (a click or Tab gave
// it); otherwise the wheel goes on to the page around it, which scrolls. Installed once on
// the application, it covers every window and page. Main thread only.
class WheelGuard : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Installs one guard on the application (a second call does nothing).
  static void Install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tw
