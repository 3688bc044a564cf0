#pragma once

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace tw {

// Hiding the window to the notification area: the tray icon exists only while the window is
// hidden; a double click or "Открыть" brings the window back and removes the icon.
class Tray : public QObject {
  Q_OBJECT
 public:
  explicit Tray(QWidget* window);
  ~Tray() override;

  // Hides the window and shows the icon. Without a notification area the window is only
  // minimised, so it can always be found again.
  void HideToTray();
  void Restore();
  QMenu* Menu() const { return menu_; }

  // The entries whose commands the window's command sets wire.
  struct Entries {
    QAction* publish = nullptr;        // FTP1
    QAction* play = nullptr;           // N30
    QAction* stop = nullptr;           // N31
    QAction* nextTrack = nullptr;      // N28
    QAction* previousTrack = nullptr;  // N29
    QAction* startOver = nullptr;      // TrayStartOver
  };
  const Entries& Commands() const { return entries_; }

 signals:
  void AboutRequested();
  void ExitRequested();

 private:
  QWidget* window_;
  QMenu* menu_;
  QSystemTrayIcon* icon_;
  Entries entries_;
};

}  // namespace tw
