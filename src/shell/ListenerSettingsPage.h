#pragma once

#include <QWidget>

#include "shell/PageBindings.h"

namespace tw {

class Station;

// The settings groups of the listener servers: "Протокол", "Пинг", "Бан", the count
// announcement, "Пользователи" (the listener limit) and "Сервер служб". Every control is the
// core state it shows.
class ListenerSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit ListenerSettingsPage(Station& station, QWidget* parent = nullptr);

 private:
  PageBindings bindings_;
};

}  // namespace tw
