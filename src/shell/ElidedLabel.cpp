#include "shell/ElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace tw {
namespace {

// What a label asks for at least: a few characters, whatever its text; and at most, where
// there is room: a caption and a nick.
constexpr int kLeastCharacters = 4;
constexpr int kMostCharacters = 48;

}  // namespace

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  // Its whole text where the row has room, down to a few characters where it has not; a
  // field beside it that expands takes only what is left.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ElidedLabel::sizeHint() const {
  const QSize full = QLabel::sizeHint();
  return {std::min(full.width(), fontMetrics().averageCharWidth() * kMostCharacters),
          full.height()};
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
