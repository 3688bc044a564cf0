#pragma once

#include <QList>
#include <QRect>
#include <QTabBar>

namespace tw {

// A tab bar that never hides or cuts a caption: the tabs keep one line while it holds them,
// and wrap onto further lines where it does not (a narrow window, a large desktop font), each
// line then filling the width. The lines keep their order when a tab is chosen, so a tab stays
// where the operator saw it. Clicks, hover and tool tips follow the tabs as drawn; the keys
// work as on any tab bar. Main thread only.
class WrappingTabBar : public QTabBar {
  Q_OBJECT
 public:
  explicit WrappingTabBar(QWidget* parent = nullptr);

  // Where the tab is drawn at the bar's present width (empty for a hidden tab).
  QRect TabArea(int index) const;
  int Lines() const;

  // One line's width; as tall as the lines the width the bar can have needs.
  QSize sizeHint() const override;
  // As narrow as the widest tab.
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void tabLayoutChange() override;

 private:
  struct Placement {
    QList<QRect> areas;
    int lines = 0;
    int height = 0;
  };
  Placement Place(int width) const;
  // The width the bar will be given for tabs `natural` pixels wide on one line: its tab
  // widget's, or its own without one.
  int WidthOnOffer(int natural) const;
  int TabAt(QPoint pos) const;
  // Asks the tab widget for a new height when the number of lines changes.
  void CheckLines();

  int lines_ = 0;
  int hovered_ = -1;
};

}  // namespace tw
