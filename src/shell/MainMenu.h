#pragma once

#include <QMenu>

namespace tw {

class InstallationSettings;
struct ListenerOptions;

// The main menu that "Главное меню" drops down, in its fixed order. Command entries are built
// disabled; the window's command sets wire and enable them.
class MainMenu : public QMenu {
  Q_OBJECT
 public:
  MainMenu(const InstallationSettings& installation, ListenerOptions& listeners,
           QWidget* parent = nullptr);

  // The entries whose commands the window's command sets wire.
  struct Entries {
    QAction* startRadio = nullptr;     // N118
    QAction* stopRadio = nullptr;      // N119
    QAction* microphone = nullptr;     // N117
    QAction* nextTrack = nullptr;      // N131
    QAction* previousTrack = nullptr;  // N132
    QAction* startOver = nullptr;      // N71
    QAction* quickLoad = nullptr;
    QAction* quickSave = nullptr;
    QAction* listen = nullptr;         // N106
    QAction* stopListening = nullptr;  // N107
    QAction* currentFolder = nullptr;  // N37
    QAction* refresh = nullptr;
    QAction* refreshAddress = nullptr;  // IP2
    QAction* checkFiles = nullptr;
    QAction* publish = nullptr;     // FTP3
    QAction* newStation = nullptr;  // N73
    QAction* localRadio = nullptr;  // CheckBox21
  };
  const Entries& Commands() const { return entries_; }

  // The entries with a key (start, stop, previous, next, microphone, exit, help): their keys
  // work only once the window holds them too.
  const QList<QAction*>& KeyedActions() const { return keyed_; }

 signals:
  void AboutRequested();
  void TrayRequested();
  void ExitRequested();

 private:
  QAction* help_ = nullptr;
  Entries entries_;
  QList<QAction*> keyed_;
};

}  // namespace tw
