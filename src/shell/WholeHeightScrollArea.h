#pragma once

#include <QScrollArea>

namespace tw {

// A scroll area that is never shorter than its widget needs: it scrolls sideways when its side
// of a splitter is narrow, but a splitter or layout can not cut off its lower rows.
class WholeHeightScrollArea : public QScrollArea {
  Q_OBJECT
 public:
  explicit WholeHeightScrollArea(QWidget* inside, QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;
};

}  // namespace tw
