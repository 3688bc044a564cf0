#include "shell/WholeHeightScrollArea.h"

#include <QScrollBar>

namespace tw {

WholeHeightScrollArea::WholeHeightScrollArea(QWidget* inside, QWidget* parent)
    : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setWidget(inside);
}

QSize WholeHeightScrollArea::minimumSizeHint() const {
  QSize size = QScrollArea::minimumSizeHint();
  if (widget() != nullptr) {
    // Room for the sideways bar too, so the bar never covers the last row.
    size.setHeight(widget()->minimumSizeHint().height() + 2 * frameWidth() +
                   horizontalScrollBar()->sizeHint().height());
  }
  return size;
}

QSize WholeHeightScrollArea::sizeHint() const {
  QSize size = QScrollArea::sizeHint();
  size.setHeight(minimumSizeHint().height());
  return size;
}

}  // namespace tw
