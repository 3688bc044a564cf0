#include "shell/Tray.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

#include "shell/ShellTexts.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

QAction* Later(QMenu* menu, const QString& caption, const char* objectName = nullptr) {
  QAction* action = menu->addAction(caption);
  if (objectName != nullptr) {
    action->setObjectName(QString::fromLatin1(objectName));
  }
  action->setEnabled(false);
  return action;
}

}  // namespace

Tray::Tray(QWidget* window)
    : QObject(window), window_(window), menu_(new QMenu(window)), icon_(new QSystemTrayIcon(this)) {
  menu_->setObjectName(u"TrayMenu"_s);
  connect(menu_->addAction(u"Открыть"_s), &QAction::triggered, this, &Tray::Restore);
  menu_->addSeparator();
  Later(menu_, u"Отправить на FTP"_s, "FTP1");
  menu_->addSeparator();
  Later(menu_, u"Воспроизвести"_s, "N30");
  Later(menu_, u"Остановить"_s, "N31");
  Later(menu_, u"Следующий трек"_s, "N28");
  Later(menu_, u"Предыдущий трек"_s, "N29");
  Later(menu_, u"Начать заново"_s);
  menu_->addSeparator();
  connect(menu_->addAction(u"О программе"_s), &QAction::triggered, this, &Tray::AboutRequested);
  menu_->addSeparator();
  QAction* exit = menu_->addAction(u"Выйти"_s);
  exit->setObjectName(u"N26"_s);
  connect(exit, &QAction::triggered, this, &Tray::ExitRequested);

  QIcon picture = QApplication::windowIcon();
  if (picture.isNull()) {
    picture = window->style()->standardIcon(QStyle::SP_MediaPlay);
  }
  icon_->setIcon(picture);
  icon_->setToolTip(QString::fromUtf16(kApplicationTitle));
  icon_->setContextMenu(menu_);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::DoubleClick) {
      Restore();
    }
  });
}

Tray::~Tray() = default;

void Tray::HideToTray() {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    window_->showMinimized();
    return;
  }
  icon_->show();
  window_->hide();
}

void Tray::Restore() {
  window_->showNormal();
  window_->raise();
  window_->activateWindow();
  icon_->hide();
}

bool Tray::IconVisible() const {
  return icon_->isVisible();
}

}  // namespace tw
