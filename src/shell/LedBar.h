#pragma once

#include <QColor>
#include <QWidget>

namespace tw {

// A level meter of 19 LED segments, 0 .. 100 from bottom to top.
class LedBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSegments = 19;
  explicit LedBar(QWidget* parent = nullptr);

  void SetValue(int value);
  int Value() const { return value_; }
  // Segments lit for the value: a segment lights once the level reaches its share.
  int LitSegments() const { return value_ * kSegments / 100; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int value_ = 0;
};

}  // namespace tw
