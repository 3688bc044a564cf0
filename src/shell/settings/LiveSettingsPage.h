#pragma once

#include <QWidget>

namespace tw {

class LiveInput;

// Settings page "Прямой эфир" (under "Соединение"): the live input on the radio port, the
// presenters who may go on air through it, and the recording of the air.
class LiveSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit LiveSettingsPage(LiveInput& live, QWidget* parent = nullptr);
};

}  // namespace tw
