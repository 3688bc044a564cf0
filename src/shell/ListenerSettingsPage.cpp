#include "shell/ListenerSettingsPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "chat/ListenerServers.h"
#include "station/Station.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

template <typename W>
W* Named(W* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

QCheckBox* Box(const QString& name, const QString& caption, QWidget* parent) {
  return Named(new QCheckBox(caption, parent), name);
}

}  // namespace

ListenerSettingsPage::ListenerSettingsPage(Station& station, QWidget* parent) : QWidget(parent) {
  ListenerServers& listeners = station.Listeners();
  ListenerOptions& o = listeners.Options;
  StationSettings& settings = station.Settings();
  auto* layout = new QVBoxLayout(this);

  // "Протокол"
  auto* protocol = new QGroupBox(u"Протокол"_s, this);
  auto* p = new QVBoxLayout(protocol);
  auto* dialect = Named(new QComboBox(protocol), u"ComboBoxPROTO"_s);
  dialect->addItems({ChatDialectText(ChatDialect::Arcp1), ChatDialectText(ChatDialect::Arcp2)});
  bindings_.Show(o.Dialect,
                 [dialect](ChatDialect d) { dialect->setCurrentIndex(static_cast<int>(d)); });
  connect(dialect, &QComboBox::currentIndexChanged, this, [&o](int index) {
    if (index >= 0) {
      o.Dialect.Set(static_cast<ChatDialect>(index));
    }
  });
  p->addWidget(dialect);
  const struct {
    const char16_t* name;
    const char16_t* caption;
    Observable<bool>* state;
  } boxes[] = {
      {u"CheckBox65", u"Получать сведения о клиенте", &o.ReceiveClientInfo},
      {u"CheckBox63", u"Запретить одинаковые ники в чате (ARCP2)", &o.UniqueNicks},
      {u"CheckBox66", u"Всегда рассылать список контактов", &o.AlwaysSendContactList},
      {u"CheckBox67", u"Проверка списка пользователей", &o.CheckUserList},
      {u"CheckBox68", u"Рассылка списка при ошибке", &o.SendListOnError},
  };
  for (const auto& b : boxes) {
    QCheckBox* box = Box(QString::fromUtf16(b.name), QString::fromUtf16(b.caption), protocol);
    bindings_.Check(box, *b.state);
    p->addWidget(box);
  }
  layout->addWidget(protocol);

  // "Пинг"
  auto* ping = new QGroupBox(u"Пинг"_s, this);
  auto* g = new QFormLayout(ping);
  QCheckBox* use = Box(u"CheckBox73"_s, u"Использовать"_s, ping);
  bindings_.Check(use, o.PingEnabled);
  g->addRow(use);
  auto* timeout = Named(new QSpinBox(ping), u"SpinEdit9"_s);
  timeout->setRange(1, 100000);
  bindings_.Spin(timeout, o.PingTimeout);
  g->addRow(u"Таймаут:"_s, timeout);
  const struct {
    const char16_t* name;
    const char16_t* caption;
    Observable<bool>* state;
  } pingBoxes[] = {
      {u"CheckBox80", u"Отключать пользователя", &o.DisconnectOnTimeout},
      {u"CheckBox79", u"Дополнительное отключение", &o.NotifyServiceOnTimeout},
      {u"CheckBox75", u"Удалять из списка по истечению", &o.RemoveOnTimeout},
  };
  for (const auto& b : pingBoxes) {
    QCheckBox* box = Box(QString::fromUtf16(b.name), QString::fromUtf16(b.caption), ping);
    bindings_.Check(box, *b.state);
    g->addRow(box);
  }
  layout->addWidget(ping);

  // "Бан"
  auto* ban = new QGroupBox(u"Бан"_s, this);
  auto* b = new QVBoxLayout(ban);
  auto* kinds = new QButtonGroup(ban);
  const struct {
    const char16_t* name;
    const char16_t* caption;
    BanKind kind;
  } banKinds[] = {
      {u"sRadioButton5", u"Обычный бан", BanKind::Normal},
      {u"sRadioButton7", u"Бан на 1 день", BanKind::OneDay},
      {u"sRadioButton6", u"Вечный бан", BanKind::Forever},
  };
  for (const auto& k : banKinds) {
    auto* radio =
        Named(new QRadioButton(QString::fromUtf16(k.caption), ban), QString::fromUtf16(k.name));
    kinds->addButton(radio, static_cast<int>(k.kind));
    b->addWidget(radio);
  }
  bindings_.Show(
      o.Ban, [kinds](BanKind kind) { kinds->button(static_cast<int>(kind))->setChecked(true); });
  connect(kinds, &QButtonGroup::idClicked, this,
          [&o](int id) { o.Ban.Set(static_cast<BanKind>(id)); });
  layout->addWidget(ban);

  // The count announcement.
  auto* count = new QGroupBox(u"Рассылка кол-ва слушателей:"_s, this);
  auto* c = new QFormLayout(count);
  QCheckBox* send = Box(u"CheckBox12"_s, u"Отсылать количество радиослушателей"_s, count);
  bindings_.Check(send, settings.General.SendCountUsers);
  c->addRow(send);
  auto* sources = new QButtonGroup(count);
  auto* radio = Named(new QRadioButton(u"Слушатели радио"_s, count), u"RadioButton17"_s);
  auto* chat = Named(new QRadioButton(u"Пользователи чата"_s, count), u"RadioButton18"_s);
  sources->addButton(radio, static_cast<int>(CountSource::RadioListeners));
  sources->addButton(chat, static_cast<int>(CountSource::ChatUsers));
  c->addRow(radio);
  c->addRow(chat);
  bindings_.Show(o.CountFrom, [sources](CountSource s) {
    sources->button(static_cast<int>(s))->setChecked(true);
  });
  connect(sources, &QButtonGroup::idClicked, this,
          [&o](int id) { o.CountFrom.Set(static_cast<CountSource>(id)); });
  auto* boost = Named(new QLineEdit(count), u"Edit12"_s);
  bindings_.Line(boost, o.CountBoost);
  connect(boost, &QLineEdit::returnPressed, this, [&listeners] { listeners.CountBoostEntered(); });
  c->addRow(u"Минимум:"_s, boost);
  c->addRow(new QLabel(u"Накрутка пользователей"_s, count));
  layout->addWidget(count);

  // "Пользователи": the listener limit.
  auto* users = new QGroupBox(u"Пользователи"_s, this);
  auto* u = new QFormLayout(users);
  auto* maximum = Named(new QLineEdit(users), u"Edit5"_s);
  bindings_.Line(maximum, settings.Users.MaxUsers);
  u->addRow(u"Максимум:"_s, maximum);
  u->addRow(new QLabel(u"Лимит радиослушателей"_s, users));
  layout->addWidget(users);

  // "Сервер служб"
  auto* service = new QGroupBox(u"Сервер служб"_s, this);
  auto* s = new QFormLayout(service);
  auto* port = Named(new QSpinBox(service), u"sSpinEdit2"_s);
  port->setRange(0, 65535);
  bindings_.Spin(port, station.ServicePort);
  s->addRow(u"Порт:"_s, port);
  auto* name = Named(new QLineEdit(service), u"sEdit5"_s);
  bindings_.Line(name, o.ServiceServiceName);
  s->addRow(u"Сервис:"_s, name);
  layout->addWidget(service);
  layout->addStretch(1);
}

}  // namespace tw
