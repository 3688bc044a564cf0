/*
 * Swaps the main window for a tray icon and back, and builds the icon's menu. The constructor
 * wires the entries that open the window, show the program's details and exit; the others are left
 * disabled in entries_ for the window's command sets. HideToTray() and Restore() are a pair that
 * keeps either the window or the icon in view.
 */
#include "shell/Tray.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include "shell/CommandIcons.h"
#include "shell/ShellTexts.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Every entry has an object name, for finding it; the entries of commands stay disabled until
// the window's command sets wire them through Commands().
QAction* Entry(QMenu* menu, const QString& caption, const char* objectName, bool enabled,
               const char* icon = nullptr) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(objectName));
  action->setEnabled(enabled);
  if (icon != nullptr) {
    action->setIcon(CommandIcon(icon));
  }
  return action;
}

}  // namespace

// The window owns both the menu and this object, which owns the icon. setContextMenu() does not
// take the menu over, so it needs this parent.
Tray::Tray(QWidget* window)
    : QObject(window), window_(window), menu_(new QMenu(window)), icon_(new QSystemTrayIcon(this)) {
  menu_->setObjectName(u"TrayMenu"_s);
  connect(Entry(menu_, u"Открыть"_s, "TrayOpen", true), &QAction::triggered, this, &Tray::Restore);
  menu_->addSeparator();
  entries_.publish = Entry(menu_, u"Отправить на FTP"_s, "FTP1", false, "document-send");
  menu_->addSeparator();
  entries_.play = Entry(menu_, u"Воспроизвести"_s, "N30", false, "media-playback-start");
  entries_.stop = Entry(menu_, u"Остановить"_s, "N31", false, "media-playback-stop");
  entries_.nextTrack = Entry(menu_, u"Следующий трек"_s, "N28", false, "media-skip-forward");
  entries_.previousTrack = Entry(menu_, u"Предыдущий трек"_s, "N29", false, "media-skip-backward");
  entries_.startOver =
      Entry(menu_, u"Начать заново"_s, "TrayStartOver", false, "media-seek-backward");
  menu_->addSeparator();
  connect(Entry(menu_, u"О программе"_s, "TrayAbout", true, "help-about"), &QAction::triggered,
          this, &Tray::AboutRequested);
  menu_->addSeparator();
  connect(Entry(menu_, u"Выйти"_s, "N26", true, "application-exit"), &QAction::triggered, this,
          &Tray::ExitRequested);

  icon_->setObjectName(u"TrayIcon"_s);
  icon_->setIcon(ProgramIcon());
  icon_->setToolTip(QString::fromUtf16(kApplicationTitle));
  icon_->setContextMenu(menu_);
  // Only a double click restores the window; other activations are ignored here, since Qt opens
  // the context menu itself.
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::DoubleClick) {
      Restore();
    }
  });
}

Tray::~Tray() = default;

void Tray::HideToTray() {
  // Asked at each call, because a notification area can appear or go while the program runs.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    window_->showMinimized();
    return;
  }
  icon_->show();
  window_->hide();
}

void Tray::Restore() {
  // showNormal() also undoes showMinimized(), so this serves both outcomes of HideToTray().
  // Raising and activating bring the window in front of others.
  window_->showNormal();
  window_->raise();
  window_->activateWindow();
  icon_->hide();
}

}  // namespace tw
