/*
 * Draws a label's text shortened to the width it has been given, and keeps its size requests small
 * so that long text can't push a layout wider.
 */
#include "shell/ElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace tw {
namespace {

// What a label asks for at least: a few characters, whatever its text.
constexpr int kLeastCharacters = 4;

}  // namespace

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::sizeHint() const {
  const QSize full = QLabel::sizeHint();
  // With a minimum width of 40 the hint stops at 160, while a shorter text asks for its own width.
  return {std::min(full.width(), minimumSizeHint().width() * 4), full.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  const int frame = 2 * frameWidth() + m.left() + m.right() + 2 * margin();
  return {fontMetrics().averageCharWidth() * kLeastCharacters + frame,
          QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  // Calls QFrame rather than QLabel, whose paintEvent would draw the full text as well.
  QFrame::paintEvent(event);  // the frame and the style sheet's box
  QPainter painter(this);
  const QRect area =
      contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
  QStyleOption option;
  option.initFrom(this);
  style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()),
                        option.palette, isEnabled(), shown, foregroundRole());
}

}  // namespace tw
