#include "shell/WrappingTabBar.h"

#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabWidget>
#include <QToolTip>
#include <algorithm>
#include <vector>

namespace tw {
namespace {

// The line each tab goes on when the tabs of the given widths fill lines of at most `limit`
// pixels in order (a tab wider than that has a line of its own).
std::vector<int> Wrap(const std::vector<int>& widths, int limit) {
  std::vector<int> line(widths.size());
  int current = 0;
  int used = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (used > 0 && used + widths[i] > limit) {
      ++current;
      used = 0;
    }
    used += widths[i];
    line[i] = current;
  }
  return line;
}

int LineCount(const std::vector<int>& line) {
  return line.empty() ? 0 : line.back() + 1;
}

// The picture with a thin light outline. A skin that fills the chosen tab with the pictures'
// own blue would otherwise leave it hard to see; on a light tab the outline does not show.
QIcon Outlined(const QIcon& icon, QSize size, qreal ratio) {
  const QImage picture =
      icon.pixmap(size, ratio).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage light(picture.size(), QImage::Format_ARGB32_Premultiplied);
  light.fill(Qt::transparent);
  {
    QPainter painter(&light);
    painter.drawImage(0, 0, picture);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(light.rect(), Qt::white);
  }
  QImage outlined(picture.size(), QImage::Format_ARGB32_Premultiplied);
  outlined.fill(Qt::transparent);
  {
    QPainter painter(&outlined);
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        painter.drawImage(dx, dy, light);
      }
    }
    painter.drawImage(0, 0, picture);
  }
  outlined.setDevicePixelRatio(picture.devicePixelRatio());
  return QIcon(QPixmap::fromImage(outlined));
}

}  // namespace

WrappingTabBar::WrappingTabBar(QWidget* parent) : QTabBar(parent) {
  setAttribute(Qt::WA_Hover);
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideNone);
  setExpanding(false);
  setDrawBase(false);
}

WrappingTabBar::Placement WrappingTabBar::Place(int width) const {
  Placement placed;
  placed.areas.resize(count());
  std::vector<int> tabs;
  std::vector<int> widths;
  int height = 0;
  int natural = 0;
  for (int i = 0; i < count(); ++i) {
    if (!isTabVisible(i)) {
      continue;
    }
    const QSize size = tabSizeHint(i);
    tabs.push_back(i);
    widths.push_back(size.width());
    height = std::max(height, size.height());
    natural += size.width();
  }
  if (tabs.empty()) {
    return placed;
  }
  std::vector<int> line(tabs.size(), 0);
  int fill = natural;  // the width each line is stretched to
  if (natural > width) {
    const int widest = *std::max_element(widths.begin(), widths.end());
    fill = std::max(width, widest);
    const int lines = LineCount(Wrap(widths, fill));
    // The narrowest lines that need no more of them, so the lines come out even rather than
    // one full line over a single tab.
    int low = std::max(widest, (natural + lines - 1) / lines);
    int high = fill;
    while (low < high) {
      const int mid = low + (high - low) / 2;
      if (LineCount(Wrap(widths, mid)) <= lines) {
        high = mid;
      } else {
        low = mid + 1;
      }
    }
    line = Wrap(widths, low);
  }
  placed.lines = LineCount(line);
  placed.height = placed.lines * height;
  for (std::size_t first = 0; first < tabs.size();) {
    std::size_t end = first;
    int used = 0;
    while (end < tabs.size() && line[end] == line[first]) {
      used += widths[end++];
    }
    // A wrapped line is stretched to the whole width, the spare pixels shared out evenly.
    const int n = static_cast<int>(end - first);
    const int spare = placed.lines > 1 ? std::max(0, fill - used) : 0;
    int x = 0;
    for (std::size_t k = first; k < end; ++k) {
      const int index = static_cast<int>(k - first);
      const int w = widths[k] + spare / n + (index < spare % n ? 1 : 0);
      placed.areas[tabs[k]] = QRect(x, line[first] * height, w, height);
      x += w;
    }
    first = end;
  }
  return placed;
}

int WrappingTabBar::WidthOnOffer(int natural) const {
  // Until the bar is shown its tab widget has no width of its own yet (Qt's first guess is
  // 100 px): the tabs are taken as one line, so the first window is not made taller for
  // lines it will never need.
  if (!isVisible()) {
    return natural;
  }
  const auto* set = qobject_cast<const QTabWidget*>(parentWidget());
  return std::min(natural, set != nullptr ? set->width() : width());
}

QRect WrappingTabBar::TabArea(int index) const {
  const QList<QRect> areas = Place(width()).areas;
  return index >= 0 && index < areas.size() ? areas[index] : QRect();
}

int WrappingTabBar::Lines() const {
  return Place(width()).lines;
}

QSize WrappingTabBar::sizeHint() const {
  int natural = 0;
  for (const QRect& area : Place(QWIDGETSIZE_MAX).areas) {
    natural = std::max(natural, area.right() + 1);
  }
  return {natural, Place(WidthOnOffer(natural)).height};
}

QSize WrappingTabBar::minimumSizeHint() const {
  int widest = 0;
  int natural = 0;
  for (int i = 0; i < count(); ++i) {
    if (isTabVisible(i)) {
      widest = std::max(widest, tabSizeHint(i).width());
      natural += tabSizeHint(i).width();
    }
  }
  return {widest, Place(std::max(widest, WidthOnOffer(natural))).height};
}

int WrappingTabBar::TabAt(QPoint pos) const {
  const QList<QRect> areas = Place(width()).areas;
  for (int i = 0; i < areas.size(); ++i) {
    if (areas[i].contains(pos)) {
      return i;
    }
  }
  return -1;
}

void WrappingTabBar::CheckLines() {
  const int lines = Place(width()).lines;
  if (lines != lines_) {
    lines_ = lines;
    updateGeometry();
  }
  update();
}

bool WrappingTabBar::event(QEvent* event) {
  // Hover and tool tips follow the tabs as drawn here, not Qt's one-line layout underneath.
  switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
      const int at = TabAt(static_cast<QHoverEvent*>(event)->position().toPoint());
      if (at != hovered_) {
        hovered_ = at;
        update();
      }
      return true;
    }
    case QEvent::HoverLeave:
      hovered_ = -1;
      update();
      return true;
    case QEvent::ToolTip: {
      const auto* help = static_cast<QHelpEvent*>(event);
      const int at = TabAt(help->pos());
      if (at >= 0 && !tabToolTip(at).isEmpty()) {
        QToolTip::showText(help->globalPos(), tabToolTip(at), this, TabArea(at));
      } else {
        QToolTip::hideText();
        event->ignore();
      }
      return true;
    }
    default:
      return QTabBar::event(event);
  }
}

void WrappingTabBar::paintEvent(QPaintEvent* /*event*/) {
  const Placement placed = Place(width());
  QStylePainter painter(this);
  const int current = currentIndex();
  auto draw = [&](int i) {
    const QRect area = placed.areas[i];
    if (area.isEmpty()) {
      return;
    }
    QStyleOptionTab option;
    initStyleOption(&option, i);
    // A style sheet places the caption by Qt's own one-line layout of the tabs, whatever rect
    // it is given: the caption is drawn there, moved onto the tab's place here.
    const QRect oneLine = option.rect;
    // Each line has its own first and last tab, so the style rounds the right corners.
    auto sameLine = [&](int j) {
      return j >= 0 && j < placed.areas.size() && !placed.areas[j].isEmpty() &&
             placed.areas[j].top() == area.top();
    };
    const bool first = !sameLine(i - 1);
    const bool last = !sameLine(i + 1);
    option.position = first && last ? QStyleOptionTab::OnlyOneTab
                      : first       ? QStyleOptionTab::Beginning
                      : last        ? QStyleOptionTab::End
                                    : QStyleOptionTab::Middle;
    option.selectedPosition =
        sameLine(i - 1) && current == i - 1   ? QStyleOptionTab::PreviousIsSelected
        : sameLine(i + 1) && current == i + 1 ? QStyleOptionTab::NextIsSelected
                                              : QStyleOptionTab::NotAdjacent;
    option.state.setFlag(QStyle::State_MouseOver, i == hovered_);
    if (i == current && !option.icon.isNull()) {
      option.icon = Outlined(option.icon, option.iconSize, devicePixelRatio());
    }
    option.rect = area;
    painter.save();
    // A style draws the chosen tab reaching down into the page; above the last line that
    // would cover the tabs below it.
    if (area.bottom() < placed.height - 1) {
      painter.setClipRect(QRect(area.left() - area.height(), 0, area.width() + 2 * area.height(),
                                area.bottom() + 1));
    }
    painter.drawControl(QStyle::CE_TabBarTabShape, option);
    painter.restore();
    option.rect = oneLine;
    painter.save();
    painter.translate(area.center() - oneLine.center());
    painter.drawControl(QStyle::CE_TabBarTabLabel, option);
    painter.restore();
  };
  for (int i = 0; i < count(); ++i) {
    if (i != current) {
      draw(i);
    }
  }
  // The chosen tab last, over its neighbours' edges.
  if (current >= 0) {
    draw(current);
  }
}

void WrappingTabBar::resizeEvent(QResizeEvent* event) {
  QTabBar::resizeEvent(event);
  CheckLines();
}

void WrappingTabBar::tabLayoutChange() {
  QTabBar::tabLayoutChange();
  CheckLines();
}

void WrappingTabBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const int at = TabAt(event->position().toPoint());
  if (at >= 0) {
    emit tabBarClicked(at);
    if (isTabEnabled(at)) {
      setCurrentIndex(at);
    }
  }
  event->accept();
}

void WrappingTabBar::mouseDoubleClickEvent(QMouseEvent* event) {
  emit tabBarDoubleClicked(TabAt(event->position().toPoint()));
  mousePressEvent(event);
}

// Qt's own handlers would drag and release by its one-line layout: a tab here is chosen on the
// press, and nothing follows.
void WrappingTabBar::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
}

void WrappingTabBar::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
}

}  // namespace tw
