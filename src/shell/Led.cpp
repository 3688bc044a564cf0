/*
 * Draws a fixed-size round lamp whose colour follows one flag, repainting only when the flag
 * changes.
 */
#include "shell/Led.h"

#include <QPainter>

namespace tw {
namespace {

constexpr int kDiameter = 14;

}  // namespace

Led::Led(QColor onColour, QWidget* parent) : QWidget(parent), onColour_(onColour) {
  setFixedSize(sizeHint());
}

void Led::SetOn(bool on) {
  if (on_ != on) {
    on_ = on;
    update();
  }
}

QSize Led::sizeHint() const {
  return {kDiameter, kDiameter};
}

void Led::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::Dark)));
  painter.setBrush(on_ ? onColour_ : QColor(Qt::gray));
  // The margin leaves room for the outline: 14 by 14 becomes 12 by 12.
  painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

}  // namespace tw
