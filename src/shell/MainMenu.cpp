/*
 * Builds the whole menu tree once, in the constructor, and leaves most of the work to others.
 * Command entries start disabled and are handed out through Commands(), page entries open an
 * address in the desktop's browser, and the about, tray and exit entries only emit signals for the
 * owner to act on. Actions with a shortcut are also gathered in keyed_, because a shortcut inside
 * a closed popup menu needs a visible window that holds the action as well.
 */
#include "shell/MainMenu.h"

#include <QDesktopServices>
#include <QUrl>

#include "chat/ListenerOptions.h"
#include "settings/InstallationSettings.h"
#include "shell/Binding.h"
#include "shell/CommandIcons.h"
#include "shell/CommandKeys.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Every entry has an object name, for finding it; the entries of commands are built disabled
// until the window's command sets wire them through Commands().
QAction* Disabled(QMenu* menu, const QString& caption, const char* objectName,
                  const char* icon = nullptr) {
  // The menu owns the action it adds, so the pointers kept in entries_ and keyed_ are valid as
  // long as the menu is and must not be deleted.
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(objectName));
  if (icon != nullptr) {
    action->setIcon(CommandIcon(icon));
  }
  action->setEnabled(false);
  return action;
}

QAction* Entry(QMenu* menu, const QString& caption, const char* objectName,
               const char* icon = nullptr) {
  // Goes through Disabled so that the name and icon are set in one place, then enables the entry,
  // for those that work without a command set.
  QAction* action = Disabled(menu, caption, objectName, icon);
  action->setEnabled(true);
  return action;
}

// Takes no icon, so an entry that needs one sets it after this call.
QAction* DisabledCheck(QMenu* menu, const QString& caption, const char* objectName) {
  QAction* action = Disabled(menu, caption, objectName);
  action->setCheckable(true);
  return action;
}

QAction* OpensPage(QMenu* menu, const QString& caption, const char* objectName, const QString& url,
                   const char* icon = nullptr) {
  // The address is copied into the lambda, as the caller may pass a temporary. It is therefore
  // fixed when the menu is built, and a later change of the settings does not reach the entry.
  QAction* action = Entry(menu, caption, objectName, icon);
  QObject::connect(action, &QAction::triggered, menu,
                   [url] { QDesktopServices::openUrl(QUrl(url)); });
  return action;
}

}  // namespace

MainMenu::MainMenu(const InstallationSettings& installation, ListenerOptions& listeners,
                   QWidget* parent)
    : QMenu(parent) {
  setObjectName(u"MainMenu"_s);
  Entries& e = entries_;
  // An entry with a key of its own, kept so the window can take the key while the menu is shut.
  const auto keyed = [this](QAction* action, const QKeySequence& key) {
    // Sets the key and records the action together: a key set without the record would not reach
    // the window through KeyedActions().
    action->setShortcut(key);
    keyed_.append(action);
  };
  e.startRadio = Disabled(this, u"Старт радио"_s, "N118", "media-playback-start");
  // The key comes from the same function the main panel uses for its button's hint, so the hint
  // and the working key cannot drift apart.
  keyed(e.startRadio, StartRadioKey());
  e.stopRadio = Disabled(this, u"Остановить"_s, "N119", "media-playback-stop");
  keyed(e.stopRadio, StopRadioKey());
  e.microphone = DisabledCheck(this, u"Запись с микрофона"_s, "N117");
  keyed(e.microphone, MicrophoneKey());
  e.microphone->setIcon(CommandIcon("audio-input-microphone"));
  addSeparator();

  QMenu* broadcast = addMenu(u"Трансляция"_s);
  broadcast->setObjectName(u"MainMenuBroadcast"_s);
  e.nextTrack = Disabled(broadcast, u"Следующий трек"_s, "N131", "media-skip-forward");
  // Entries of a submenu join the same keyed_ list as those of the top level, so the window need
  // not walk the submenus to find them.
  keyed(e.nextTrack, NextTrackKey());
  e.previousTrack = Disabled(broadcast, u"Предыдущий трек"_s, "N132", "media-skip-backward");
  keyed(e.previousTrack, PreviousTrackKey());
  e.startOver = Disabled(broadcast, u"Начать сначала"_s, "N71", "media-seek-backward");
  broadcast->addSeparator();
  e.quickLoad = Disabled(broadcast, u"Быстрая загрузка плейлиста по умолчанию"_s, "MenuQuickLoad",
                         "document-open");
  e.quickSave =
      Disabled(broadcast, u"Быстрое сохранение плейлиста"_s, "MenuQuickSave", "document-save");
  broadcast->addSeparator();
  e.listen = Disabled(broadcast, u"Включить прослушивание"_s, "N106", "audio-headphones");
  e.stopListening =
      Disabled(broadcast, u"Остановить прослушивание"_s, "N107", "media-playback-stop");
  broadcast->addSeparator();
  e.currentFolder = Disabled(broadcast, u"Открыть папку с текущим файлом"_s, "N37", "folder-open");
  broadcast->addSeparator();
  e.refresh = Disabled(broadcast, u"Обновить"_s, "MenuRefresh", "view-refresh");

  QMenu* tools = addMenu(u"Инструменты"_s);
  tools->setObjectName(u"MainMenuTools"_s);
  e.refreshAddress = Disabled(tools, u"Обновить IP"_s, "IP2", "network-wired");
  e.checkFiles = Disabled(tools, u"Проверка файлов плейлиста"_s, "MenuCheckFiles", "edit-find");
  Disabled(tools, u"Разослать всем информацию о радиостанции"_s, "MenuStationInfoToAll",
           "mail-send");
  Disabled(tools, u"Разослать всем уведомление о рестарте радио"_s, "MenuRestartNotice",
           "dialog-warning");
  Disabled(tools, u"Отключить всех"_s, "MenuDisconnectAll", "user-offline");
  addSeparator();

  e.publish = Disabled(this, u"Отправить на FTP данные радиостанции"_s, "FTP3", "document-send");
  e.newStation = Disabled(this, u"Создать свою радиостанцию"_s, "N73", "document-new");
  addSeparator();

  // This entry and the next are built enabled and stay out of entries_, since they are bound right
  // here to the listener options and wait for no command set.
  QAction* chat = Entry(this, u"Чат"_s, "MenuChat");
  Bind(chat, listeners.ChatMenu);
  QAction* service = Entry(this, u"Служебные команды"_s, "MenuService");
  Bind(service, listeners.ServiceMenu);
  DisabledCheck(this, u"Удаленное управление"_s, "N8");
  e.localRadio = DisabledCheck(this, u"Локальное радио"_s, "CheckBox21");
  addSeparator();

  QMenu* help = addMenu(u"Помощь"_s);
  help->setObjectName(u"MainMenuHelp"_s);
  help_ = OpensPage(help, u"Справка"_s, "MenuHelp", installation.HelpUrl(), "help-browser");
  // Help is made by OpensPage and gets its key directly, so it must be added to keyed_ by hand at
  // the end.
  help_->setShortcut(QKeySequence(Qt::Key_F1));
  OpensPage(help, u"Ostrel Software"_s, "MenuMakerSite", installation.MakerSite);
  OpensPage(help, u"Проверить обновления"_s, "MenuCheckUpdates", installation.ProductUrl());
  help->addSeparator();
  // One signal is connected to another: the menu opens no window itself, and the entry does
  // nothing unless someone listens to AboutRequested.
  connect(Entry(help, u"О программе"_s, "MenuAbout", "help-about"), &QAction::triggered, this,
          &MainMenu::AboutRequested);
  addSeparator();

  connect(Entry(this, u"Свернуть в трей"_s, "N74", "go-down"), &QAction::triggered, this,
          &MainMenu::TrayRequested);
  QAction* exit = Entry(this, u"Выйти"_s, "N129", "application-exit");
  keyed(exit, ExitKey());
  connect(exit, &QAction::triggered, this, &MainMenu::ExitRequested);
  // Help comes last, so the list runs start, stop, microphone, next, previous, exit, help.
  keyed_.append(help_);
}

}  // namespace tw
