#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace tw {

// Keeps a top-level window on its screen: the whole frame (the title bar and borders the
// window manager adds) inside the screen's available area, the part a desktop panel leaves
// free. A window larger than that area is shrunk to it; one that hangs over an edge is moved
// back in.
class ScreenFit {
 public:
  // The client geometry for `client` with the frame around it `frame` inside `available`.
  static QRect Fit(const QRect& client, const QMargins& frame, const QRect& available);
  // The frame a window manager is likely to add before the window has one of its own.
  static QMargins LikelyFrame(const QWidget* window);
  // Moves and shrinks `window` (a top-level one) so its frame fits its screen's available area.
  static void Apply(QWidget* window);
};

}  // namespace tw
