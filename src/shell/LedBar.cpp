/*
 * Paints a vertical level meter on black: a changed value schedules a repaint, which asks for the
 * number of lit segments and darkens the colours of the rest.
 */
#include "shell/LedBar.h"

#include <QPainter>
#include <algorithm>

namespace tw {
namespace {

constexpr int kWidth = 10;
constexpr int kSegmentHeight = 3;
constexpr int kGap = 1;

// Green, then yellow for the upper quarter, red for the top two segments.
QColor SegmentColour(int segment) {
  if (segment >= LedBar::kSegments - 2) {
    return Qt::red;
  }
  if (segment >= LedBar::kSegments * 3 / 4) {
    return Qt::yellow;
  }
  return Qt::green;
}

}  // namespace

LedBar::LedBar(QWidget* parent) : QWidget(parent) {
  setFixedSize(sizeHint());
}

void LedBar::SetValue(int value) {
  value = std::clamp(value, 0, 100);
  if (value != value_) {
    value_ = value;
    update();
  }
}

QSize LedBar::sizeHint() const {
  return {kWidth, kSegments * (kSegmentHeight + kGap) + kGap};
}

void LedBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const int lit = LitSegments();
  for (int s = 0; s < kSegments; ++s) {
    // Segment 0 sits at the bottom: with a height of 19 * 4 + 1 = 77 its top is at 77 - 4 = 73,
    // and segment 18 ends up at 1, leaving a gap at both edges.
    const int y = height() - (s + 1) * (kSegmentHeight + kGap);
    const QColor on = SegmentColour(s);
    painter.fillRect(kGap, y, width() - 2 * kGap, kSegmentHeight, s < lit ? on : on.darker(400));
  }
}

}  // namespace tw
