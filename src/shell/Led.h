#pragma once

#include <QColor>
#include <QWidget>

namespace tw {

// A small status lamp: a coloured disc when on, grey when off.
class Led : public QWidget {
  Q_OBJECT
 public:
  explicit Led(QColor onColour, QWidget* parent = nullptr);

  void SetOn(bool on);
  bool IsOn() const { return on_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor onColour_;
  bool on_ = false;
};

}  // namespace tw
