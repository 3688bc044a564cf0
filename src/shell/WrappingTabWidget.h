#pragma once

#include <QTabWidget>

namespace tw {

class WrappingTabBar;

// A tab widget whose tabs wrap onto further lines instead of scrolling or cutting their
// captions (see WrappingTabBar). Main thread only.
class WrappingTabWidget : public QTabWidget {
  Q_OBJECT
 public:
  explicit WrappingTabWidget(QWidget* parent = nullptr);

  WrappingTabBar* Tabs() const { return tabs_; }

 private:
  WrappingTabBar* tabs_ = nullptr;
};

}  // namespace tw
