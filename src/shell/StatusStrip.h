#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace tw {

class Station;

// The status strip ("Panel17") at the foot of the window: "Обновить IP", the current date and
// time (refreshed every second), the address panel and the connection indicator.
class StatusStrip : public QWidget {
  Q_OBJECT
 public:
  explicit StatusStrip(Station& station, QWidget* parent = nullptr);

  QLabel* DateLabel() const { return date_; }

 private:
  void ShowNow();

  QLabel* date_;
  QTimer clock_;
};

}  // namespace tw
