/*
 * Works out where a top-level window's client area must lie so that its frame stays inside the
 * screen's free area, and moves it there. Apply measures the frame, or takes LikelyFrame's
 * estimate, passes it to Fit and sets the geometry Fit returns. Fit itself is plain arithmetic and
 * touches no window.
 */
#include "shell/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace tw {
namespace {

// A title bar is about two lines of the window's font; the borders a few pixels.
constexpr int kBorder = 4;

}  // namespace

QRect ScreenFit::Fit(const QRect& client, const QMargins& frame, const QRect& available) {
  const int width =
      std::max(1, std::min(client.width(), available.width() - frame.left() - frame.right()));
  const int height =
      std::max(1, std::min(client.height(), available.height() - frame.top() - frame.bottom()));
  QRect fitted(client.topLeft(), QSize(width, height));
  const QRect outer = fitted.marginsAdded(frame);
  int dx = 0;
  int dy = 0;
  // QRect::right() is the last pixel inside: with 0 to 1919 available, a client at x 1500, 800
  // wide, and a border of 4, outer ends at 2303 and dx becomes -384. The left and top checks come
  // second, so those edges win when both sides cannot fit.
  if (outer.right() > available.right()) {
    dx = available.right() - outer.right();
  }
  if (outer.left() + dx < available.left()) {
    dx = available.left() - outer.left();
  }
  if (outer.bottom() > available.bottom()) {
    dy = available.bottom() - outer.bottom();
  }
  if (outer.top() + dy < available.top()) {
    dy = available.top() - outer.top();
  }
  return fitted.translated(dx, dy);
}

QMargins ScreenFit::LikelyFrame(const QWidget* window) {
  const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  const int line = window->fontMetrics().height() * 2;
  return {kBorder, std::max(title, line), kBorder, kBorder};
}

void ScreenFit::Apply(QWidget* window) {
  const QScreen* screen = window->screen();
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen == nullptr || window->isMaximized() || window->isFullScreen()) {
    return;
  }
  const QRect client = window->geometry();
  QMargins frame(client.left() - window->frameGeometry().left(),
                 client.top() - window->frameGeometry().top(),
                 window->frameGeometry().right() - client.right(),
                 window->frameGeometry().bottom() - client.bottom());
  if (frame.isNull()) {
    frame = LikelyFrame(window);  // not decorated yet
  }
  const QRect fitted = Fit(client, frame, screen->availableGeometry());
  // Leaves a window that already fits untouched.
  if (fitted != client) {
    window->setGeometry(fitted);
  }
}

}  // namespace tw
