#pragma once

#include <QLabel>

namespace tw {

// A one-line label for outside text (titles, paths, nicks, messages): a long text is cut
// with "…" at the label's width instead of widening the layout, so the window keeps its
// size. The full text stays the label's text.
class ElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
  explicit ElidedLabel(QWidget* parent) : ElidedLabel(QString(), parent) {}

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tw
