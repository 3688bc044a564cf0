/*
 * Puts an event filter on a label that copies the label's current text on a left press; being the
 * label's child, the filter is deleted with it.
 */
#include "shell/CopyOnClick.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>

namespace tw {
namespace {

class CopyFilter : public QObject {
 public:
  explicit CopyFilter(QLabel* panel) : QObject(panel), panel_(panel) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == panel_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      QGuiApplication::clipboard()->setText(panel_->text());
    }
    // False lets the press go on to the label's normal handling.
    return false;
  }

 private:
  QLabel* panel_;
};

}  // namespace

void CopyOnClick(QLabel* panel) {
  panel->installEventFilter(new CopyFilter(panel));
  panel->setCursor(Qt::PointingHandCursor);
}

}  // namespace tw
