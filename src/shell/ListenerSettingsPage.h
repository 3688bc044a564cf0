#pragma once

#include <QWidget>
#include <memory>

#include "shell/PageBindings.h"

namespace Ui {
class ListenerSettingsPage;
}

namespace tw {

class Station;

// The settings groups of the listener servers: "Протокол", "Пинг", "Бан", the count
// announcement, "Пользователи" (the listener limit) and "Сервер служб". Every control is the
// core state it shows.
class ListenerSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit ListenerSettingsPage(Station& station, QWidget* parent = nullptr);
  ~ListenerSettingsPage() override;

 private:
  std::unique_ptr<Ui::ListenerSettingsPage> ui_;
  PageBindings bindings_;
};

}  // namespace tw
