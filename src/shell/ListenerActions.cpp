#include "shell/ListenerActions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QToolBar>

#include "chat/ListenerServers.h"
#include "chat/OperatorActions.h"
#include "shell/Binding.h"
#include "shell/CommandIcons.h"
#include "station/Station.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

// An action of the operator on one listener row, as the tool bar and the menu call it.
using RowAction = void (OperatorActions::*)(quint64);

// Searches depth first and compares the whole caption. An action that opens a submenu is compared
// itself before its entries are searched, and the first match wins, so a caption used twice yields
// the earlier entry. Null means no match at any depth.
QAction* FindEntry(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text) {
      return action;
    }
    if (QMenu* sub = action->menu()) {
      if (QAction* found = FindEntry(sub, text)) {
        return found;
      }
    }
  }
  return nullptr;
}

}  // namespace

ListenerActions::ListenerActions(Station& station, std::function<quint64()> selectedRow,
                                 std::function<void(quint64)> privateMessage, QObject* parent)
    : QObject(parent),
      station_(station),
      selectedRow_(std::move(selectedRow)),
      privateMessage_(std::move(privateMessage)) {}

// The id is passed on even when it is 0, the value for no selection; the operator actions have to
// cope with it.
void ListenerActions::OnRow(RowAction action) {
  (station_.Actions().*action)(selectedRow_());
}

QToolBar* ListenerActions::MakeToolBar(QWidget* parent) {
  auto* bar = new QToolBar(parent);
  bar->setObjectName(u"ToolBarListeners"_s);
  struct Tool {
    const char* name;
    const char16_t* text;
    const char16_t* hint;
    RowAction action;
  };
  const Tool tools[] = {
      {"ToolButtonDisconnect", u"Отключить", u"Отключить", &OperatorActions::Disconnect},
      {"ToolButtonWarn", u"Предупредить", u"Отправить предупреждение", &OperatorActions::Warn},
      {"ToolButtonBan", u"Бан", u"Заблокировать", &OperatorActions::Ban},
      {"ToolButtonUnban", u"Разбан", u"Разблокировать", &OperatorActions::Unban},
      {"ToolButtonAddToBanList", u"В бан-лист", u"Добавить в бан-лист",
       &OperatorActions::AddToBanList},
  };
  for (const Tool& t : tools) {
    QAction* a = bar->addAction(QString::fromUtf16(t.text));
    a->setObjectName(QString::fromLatin1(t.name));
    a->setToolTip(QString::fromUtf16(t.hint));
    // Copied out because the lambda outlives the local table that t refers to.
    const RowAction action = t.action;
    connect(a, &QAction::triggered, this, [this, action] { OnRow(action); });
  }
  QAction* privateMessage = bar->addAction(u"Лично"_s);
  privateMessage->setObjectName(u"ToolButtonPrivateMessage"_s);
  privateMessage->setToolTip(u"Послать личное сообщение"_s);
  connect(privateMessage, &QAction::triggered, this, [this] { privateMessage_(selectedRow_()); });
  return bar;
}

QMenu* ListenerActions::MakeMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(u"PopupMenuListeners"_s);
  const auto add = [this, menu](const QString& text, RowAction action) {
    connect(menu->addAction(text), &QAction::triggered, this, [this, action] { OnRow(action); });
  };
  add(u"Отключить"_s, &OperatorActions::Disconnect);
  add(u"Отключить прослушивание"_s, &OperatorActions::StopListening);
  add(u"Послать предупреждение"_s, &OperatorActions::Warn);
  add(u"Забанить"_s, &OperatorActions::Ban);
  add(u"Разбанить"_s, &OperatorActions::Unban);
  add(u"Добавить в бан-лист"_s, &OperatorActions::AddToBanList);
  menu->addSeparator();
  add(u"Узнать версию"_s, &OperatorActions::QueryVersion);
  add(u"Сменить ник..."_s, &OperatorActions::ChangeNick);
  add(u"Отправить настройки качества"_s, &OperatorActions::SendQuality);
  connect(menu->addAction(u"Личное сообщение"_s), &QAction::triggered, this,
          [this] { privateMessage_(selectedRow_()); });
  add(u"Удалить из списка"_s, &OperatorActions::RemoveFromList);
  QMenu* copy = menu->addMenu(u"Скопировать"_s);
  using F = OperatorActions::Field;
  const std::pair<const char16_t*, F> fields[] = {
      {u"Скопировать ник в буфер", F::Nick},
      {u"Скопировать версию плеера в буфер", F::Version},
      {u"Скопировать IP адрес в буфер", F::Address},
      {u"Скопировать цвет ника в буфер", F::Colour},
      {u"Скопировать пинг в буфер", F::PingCounter},
  };
  for (const auto& [text, field] : fields) {
    const F f = field;
    connect(copy->addAction(QString::fromUtf16(text)), &QAction::triggered, this, [this, f] {
      const quint64 row = selectedRow_();
      if (row != 0) {
        QGuiApplication::clipboard()->setText(station_.Actions().Copy(row, f));
      }
    });
  }
  SetMenuIcons(menu, {{u"Отключить", "user-offline"},
                      {u"Отключить прослушивание", "media-playback-stop"},
                      {u"Послать предупреждение", "dialog-warning"},
                      {u"Забанить", "action-ban"},
                      {u"Разбанить", "check-mark"},
                      {u"Добавить в бан-лист", "list-add"},
                      {u"Узнать версию", "dialog-information"},
                      {u"Сменить ник...", "document-edit"},
                      {u"Отправить настройки качества", "preferences-system"},
                      {u"Личное сообщение", "mail-send"},
                      {u"Удалить из списка", "list-remove"},
                      {u"Скопировать", "edit-copy"}});
  return menu;
}

void ListenerActions::AttachToMainMenu(QMenu* mainMenu) {
  const std::pair<const char16_t*, void (OperatorActions::*)()> entries[] = {
      {u"Разослать всем информацию о радиостанции", &OperatorActions::SendStationInfoToAll},
      {u"Разослать всем уведомление о рестарте радио", &OperatorActions::SendRestartNotice},
      {u"Отключить всех", &OperatorActions::DisconnectAll},
  };
  for (const auto& [text, operation] : entries) {
    // The captions here must equal those the main menu was built with, character for character; a
    // renamed entry is skipped without a message and keeps the state it had.
    if (QAction* entry = FindEntry(mainMenu, QString::fromUtf16(text))) {
      entry->setEnabled(true);
      // A plain copy for the lambda, since the table is gone when the method returns.
      const auto op = operation;
      connect(entry, &QAction::triggered, this, [this, op] { (station_.Actions().*op)(); });
    }
  }
  // The check item "Чат" opens and closes the chat server.
  if (QAction* chat = FindEntry(mainMenu, u"Чат"_s)) {
    chat->setEnabled(true);
    Bind(chat, station_.Listeners().Options.ChatMenu);
  }
}

}  // namespace tw
