/*
 * Gives the tab widget its wrapping bar before any tab exists, as setTabBar() requires.
 */
#include "shell/WrappingTabWidget.h"

#include "shell/WrappingTabBar.h"

namespace tw {

WrappingTabWidget::WrappingTabWidget(QWidget* parent)
    : QTabWidget(parent), tabs_(new WrappingTabBar(this)) {
  setTabBar(tabs_);
}

}  // namespace tw
