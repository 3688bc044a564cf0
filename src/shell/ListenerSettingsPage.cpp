/*
 * Builds the listener server settings form and ties its controls to state owned by the station, so
 * the page keeps no setting of its own. PageBindings covers plain check boxes, spin boxes and
 * lines, while the dialect box and the radio groups pair a Show call, which carries state to the
 * widget, with a Qt signal that writes the user's choice back. The lambdas hold references into
 * the station, so it must outlive the page.
 */
#include "shell/ListenerSettingsPage.h"

#include <QButtonGroup>

#include "chat/ListenerServers.h"
#include "shell/ui_ListenerSettingsPage.h"
#include "station/Station.h"

namespace tw {

namespace {

// A group of radio buttons as one enumerated setting: button id = the value.
template <typename E>
void BindChoice(PageBindings& bindings, QWidget* owner, Observable<E>& state,
                std::initializer_list<std::pair<QAbstractButton*, E>> buttons) {
  auto* group = new QButtonGroup(owner);
  for (const auto& [button, value] : buttons) {
    // Ids must be distinct, and -1 is barred because QButtonGroup takes it as a request to choose
    // an id itself.
    group->addButton(button, static_cast<int>(value));
  }
  // Every value the state can take needs a button here, since button() returns null for an unknown
  // id. Checking one button unchecks the others of its group.
  bindings.Show(state,
                [group](E value) { group->button(static_cast<int>(value))->setChecked(true); });
  // idClicked comes from a click and not from setChecked, so showing a value does not write it
  // back.
  QObject::connect(group, &QButtonGroup::idClicked,
                   [&state](int id) { state.Set(static_cast<E>(id)); });
}

}  // namespace

ListenerSettingsPage::ListenerSettingsPage(Station& station, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::ListenerSettingsPage>()) {
  ui_->setupUi(this);
  ListenerServers& listeners = station.Listeners();
  ListenerOptions& o = listeners.Options;
  StationSettings& settings = station.Settings();

  // "Протокол": the box's rows are the dialect's values.
  bindings_.Show(o.Dialect, [this](ChatDialect d) {
    ui_->ComboBoxPROTO->setCurrentIndex(static_cast<int>(d));
  });
  connect(ui_->ComboBoxPROTO, &QComboBox::currentIndexChanged, this, [&o](int index) {
    // The box reports -1 when it has no current row, which is no dialect. The signal also follows
    // the setCurrentIndex above, but then it only carries the value just shown, and setting the
    // same index again emits nothing.
    if (index >= 0) {
      o.Dialect.Set(static_cast<ChatDialect>(index));
    }
  });
  bindings_.Check(ui_->CheckBox65, o.ReceiveClientInfo);
  bindings_.Check(ui_->CheckBox63, o.UniqueNicks);
  bindings_.Check(ui_->CheckBox66, o.AlwaysSendContactList);
  bindings_.Check(ui_->CheckBox67, o.CheckUserList);
  bindings_.Check(ui_->CheckBox68, o.SendListOnError);

  // "Пинг"
  bindings_.Check(ui_->CheckBox73, o.PingEnabled);
  bindings_.Spin(ui_->SpinEdit9, o.PingTimeout);
  bindings_.Check(ui_->CheckBox80, o.DisconnectOnTimeout);
  bindings_.Check(ui_->CheckBox79, o.NotifyServiceOnTimeout);
  bindings_.Check(ui_->CheckBox75, o.RemoveOnTimeout);

  // "Бан"
  BindChoice(bindings_, this, o.Ban,
             {{ui_->sRadioButton5, BanKind::Normal},
              {ui_->sRadioButton7, BanKind::OneDay},
              {ui_->sRadioButton6, BanKind::Forever}});

  // The count announcement; Enter in the boost field announces at once.
  bindings_.Check(ui_->CheckBox12, settings.General.SendCountUsers);
  BindChoice(bindings_, this, o.CountFrom,
             {{ui_->RadioButton17, CountSource::RadioListeners},
              {ui_->RadioButton18, CountSource::ChatUsers}});
  bindings_.Line(ui_->Edit12, o.CountBoost);
  connect(ui_->Edit12, &QLineEdit::returnPressed, this,
          [&listeners] { listeners.CountBoostEntered(); });

  // "Пользователи" and "Сервер служб"
  bindings_.Line(ui_->Edit5, settings.Users.MaxUsers);
  bindings_.Spin(ui_->sSpinEdit2, station.Listeners().ServicePort);
  bindings_.Line(ui_->sEdit5, o.ServiceServiceName);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
ListenerSettingsPage::~ListenerSettingsPage() = default;

}  // namespace tw
