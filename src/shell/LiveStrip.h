#pragma once

#include <QWidget>

namespace tw {

class LiveInput;

// The main panel's live show: who is on air through the live input and for how long, the
// show's level, "Принять" for a presenter who waits and "Завершить прямой эфир". Hidden while
// the playlist has the air and no one waits.
class LiveStrip : public QWidget {
  Q_OBJECT
 public:
  explicit LiveStrip(LiveInput& live, QWidget* parent = nullptr);
};

}  // namespace tw
