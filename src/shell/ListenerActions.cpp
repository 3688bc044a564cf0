#include "shell/ListenerActions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QToolBar>

#include "chat/ListenerServers.h"
#include "chat/OperatorActions.h"
#include "shell/Binding.h"
#include "station/Station.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

using RowAction = void (*)(Station&, quint64);

// The actions on one listener, each as the tool bar and the menu call it.
void Disconnect(Station& s, quint64 id) {
  s.Actions().Disconnect(id);
}
void StopListening(Station& s, quint64 id) {
  s.Actions().StopListening(id);
}
void Warn(Station& s, quint64 id) {
  s.Actions().Warn(id);
}
void Ban(Station& s, quint64 id) {
  s.Actions().Ban(id);
}
void Unban(Station& s, quint64 id) {
  s.Actions().Unban(id);
}
void AddToBanList(Station& s, quint64 id) {
  s.Actions().AddToBanList(id);
}
void QueryVersion(Station& s, quint64 id) {
  s.Actions().QueryVersion(id);
}
void ChangeNick(Station& s, quint64 id) {
  s.Actions().ChangeNick(id);
}
void SendQuality(Station& s, quint64 id) {
  s.Actions().SendQuality(id);
}
void RemoveFromList(Station& s, quint64 id) {
  s.Actions().RemoveFromList(id);
}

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

void ListenerActions::OnRow(RowAction action) {
  action(station_, selectedRow_());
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
      {"ToolButtonDisconnect", u"Отключить", u"Отключить", &Disconnect},
      {"ToolButtonWarn", u"Предупредить", u"Отправить предупреждение", &Warn},
      {"ToolButtonBan", u"Бан", u"Заблокировать", &Ban},
      {"ToolButtonUnban", u"Разбан", u"Разблокировать", &Unban},
      {"ToolButtonAddToBanList", u"В бан-лист", u"Добавить в бан-лист", &AddToBanList},
  };
  for (const Tool& t : tools) {
    QAction* a = bar->addAction(QString::fromUtf16(t.text));
    a->setObjectName(QString::fromLatin1(t.name));
    a->setToolTip(QString::fromUtf16(t.hint));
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
  add(u"Отключить"_s, &Disconnect);
  add(u"Отключить прослушивание"_s, &StopListening);
  add(u"Послать предупреждение"_s, &Warn);
  add(u"Забанить"_s, &Ban);
  add(u"Разбанить"_s, &Unban);
  add(u"Добавить в бан-лист"_s, &AddToBanList);
  menu->addSeparator();
  add(u"Узнать версию"_s, &QueryVersion);
  add(u"Сменить ник..."_s, &ChangeNick);
  add(u"Отправить настройки качества"_s, &SendQuality);
  connect(menu->addAction(u"Личное сообщение"_s), &QAction::triggered, this,
          [this] { privateMessage_(selectedRow_()); });
  add(u"Удалить из списка"_s, &RemoveFromList);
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
  return menu;
}

void ListenerActions::AttachToMainMenu(QMenu* mainMenu) {
  const std::pair<const char16_t*, void (OperatorActions::*)()> entries[] = {
      {u"Разослать всем информацию о радиостанции", &OperatorActions::SendStationInfoToAll},
      {u"Разослать всем уведомление о рестарте радио", &OperatorActions::SendRestartNotice},
      {u"Отключить всех", &OperatorActions::DisconnectAll},
  };
  for (const auto& [text, operation] : entries) {
    if (QAction* entry = FindEntry(mainMenu, QString::fromUtf16(text))) {
      entry->setEnabled(true);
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
