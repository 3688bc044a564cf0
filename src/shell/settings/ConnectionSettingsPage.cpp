/*
 * Offers the connection check methods as radio buttons over one shared value, Connectivity's
 * Method, and a list of pages whose choice goes to the station's stored settings. Connectivity
 * also decides when that list can be used.
 */
#include "shell/settings/ConnectionSettingsPage.h"

#include <QComboBox>
#include <QRadioButton>

#include "publication/Connectivity.h"
#include "settings/StationSettings.h"
#include "shell/Binding.h"
#include "shell/FormBuilder.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {

ConnectionSettingsPage::ConnectionSettingsPage(Station& station, QWidget* parent)
    : QWidget(parent) {
  Connectivity& links = station.Connectivity();
  FormBuilder form(this);
  form.Group(u"Метод проверки соединения"_s);
  form.Note(u"Проверка в beta режиме"_s);
  // The buttons differ only in the enum value they stand for, which is compared as an int.
  // Capturing by reference is fine because the lambda is called only while the constructor runs.
  auto choice = [&](const char* name, const QString& caption, AddressCheckMethod method) {
    BindChoice(form.Radio(name, caption), links.Method, int(method));
  };
  choice("RadioButton1", u"Обычный"_s, AddressCheckMethod::Normal);
  choice("RadioButton2", u"Загрузка страницы"_s, AddressCheckMethod::PageLoad);
  choice("RadioButtonCheckChanges", u"Проверка изменений"_s, AddressCheckMethod::Changes);
  choice("RadioButtonCheckNone", u"Не использовать"_s, AddressCheckMethod::None);
  QComboBox* pages =
      form.IndexCombo("ComboBox2", QString(), {u"Default"_s, u"Utel"_s, u"Mail"_s, u"Ya"_s},
                      station.Settings().Connection.CheckConnectionAdress);
  // This lambda runs after the constructor has returned, so it captures the pointer by value; a
  // reference to the local variable would dangle.
  Follow<bool>(pages, links.PageListEnabled, [pages](const bool& on) { pages->setEnabled(on); });
  form.Finish();
}

}  // namespace tw
