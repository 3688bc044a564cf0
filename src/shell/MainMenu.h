#pragma once

#include <QMenu>

namespace tw {

class InstallationSettings;
struct ListenerOptions;

// The main menu that "Главное меню" drops down, in its fixed order. Entries whose commands
// belong to facets not in the window yet are present and disabled.
class MainMenu : public QMenu {
  Q_OBJECT
 public:
  MainMenu(const InstallationSettings& installation, ListenerOptions& listeners,
           QWidget* parent = nullptr);

  // "Справка": its F1 shortcut works only once the window holds the action too.
  QAction* HelpAction() const { return help_; }
  // The entries with a key (start, stop, previous, next, microphone, exit, help): their keys
  // work only once the window holds them too.
  const QList<QAction*>& KeyedActions() const { return keyed_; }

 signals:
  void AboutRequested();
  void TrayRequested();
  void ExitRequested();

 private:
  QAction* help_ = nullptr;
  QList<QAction*> keyed_;
};

}  // namespace tw
