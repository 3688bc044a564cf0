#include "shell/MainMenu.h"

#include <QDesktopServices>
#include <QUrl>

#include "chat/ListenerOptions.h"
#include "settings/InstallationSettings.h"
#include "shell/Binding.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

QAction* Entry(QMenu* menu, const QString& caption, const char* objectName = nullptr) {
  QAction* action = menu->addAction(caption);
  if (objectName != nullptr) {
    action->setObjectName(QString::fromLatin1(objectName));
  }
  return action;
}

// An entry whose command comes with a later facet.
QAction* Later(QMenu* menu, const QString& caption, const char* objectName = nullptr) {
  QAction* action = Entry(menu, caption, objectName);
  action->setEnabled(false);
  return action;
}

QAction* LaterCheck(QMenu* menu, const QString& caption, bool checked,
                    const char* objectName = nullptr) {
  QAction* action = Later(menu, caption, objectName);
  action->setCheckable(true);
  action->setChecked(checked);
  return action;
}

QAction* OpensPage(QMenu* menu, const QString& caption, const QString& url) {
  QAction* action = Entry(menu, caption);
  QObject::connect(action, &QAction::triggered, menu,
                   [url] { QDesktopServices::openUrl(QUrl(url)); });
  return action;
}

}  // namespace

MainMenu::MainMenu(const InstallationSettings& installation, ListenerOptions& listeners,
                   QWidget* parent)
    : QMenu(parent) {
  setObjectName(u"MainMenu"_s);
  Later(this, u"Старт радио"_s, "N118");
  Later(this, u"Остановить"_s, "N119");
  LaterCheck(this, u"Запись с микрофона"_s, false, "N117");
  addSeparator();

  QMenu* broadcast = addMenu(u"Трансляция"_s);
  Later(broadcast, u"Следующий трек"_s, "N131");
  Later(broadcast, u"Предыдущий трек"_s, "N132");
  Later(broadcast, u"Начать сначала"_s, "N71");
  broadcast->addSeparator();
  Later(broadcast, u"Быстрая загрузка плейлиста по умолчанию"_s);
  Later(broadcast, u"Быстрое сохранение плейлиста"_s);
  broadcast->addSeparator();
  Later(broadcast, u"Включить прослушивание"_s, "N106");
  Later(broadcast, u"Остановить прослушивание"_s, "N107");
  broadcast->addSeparator();
  Later(broadcast, u"Открыть папку с текущим файлом"_s);
  broadcast->addSeparator();
  Later(broadcast, u"Обновить"_s);

  QMenu* tools = addMenu(u"Инструменты"_s);
  Later(tools, u"Обновить IP"_s, "IP2");
  Later(tools, u"Проверка файлов плейлиста"_s);
  Later(tools, u"Разослать всем информацию о радиостанции"_s);
  Later(tools, u"Разослать всем уведомление о рестарте радио"_s);
  Later(tools, u"Отключить всех"_s);
  addSeparator();

  Later(this, u"Отправить на FTP данные радиостанции"_s, "FTP3");
  Later(this, u"Создать свою радиостанцию"_s, "N73");
  addSeparator();

  QAction* chat = Entry(this, u"Чат"_s);
  chat->setCheckable(true);
  Bind(chat, listeners.ChatMenu);
  QAction* service = Entry(this, u"Служебные команды"_s);
  service->setCheckable(true);
  Bind(service, listeners.ServiceMenu);
  LaterCheck(this, u"Удаленное управление"_s, false, "N8");
  LaterCheck(this, u"Локальное радио"_s, false, "CheckBox21");
  addSeparator();

  QMenu* help = addMenu(u"Помощь"_s);
  help_ = OpensPage(help, u"Справка"_s, installation.HelpUrl());
  help_->setShortcut(QKeySequence(Qt::Key_F1));
  OpensPage(help, u"Ostrel Software"_s, installation.MakerSite);
  OpensPage(help, u"Проверить обновления"_s, installation.ProductUrl());
  help->addSeparator();
  connect(Entry(help, u"О программе"_s), &QAction::triggered, this, &MainMenu::AboutRequested);
  addSeparator();

  connect(Entry(this, u"Свернуть в трей"_s, "N74"), &QAction::triggered, this,
          &MainMenu::TrayRequested);
  connect(Entry(this, u"Выйти"_s, "N129"), &QAction::triggered, this, &MainMenu::ExitRequested);
}

}  // namespace tw
