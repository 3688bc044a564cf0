#include "shell/settings/ConnectionSettingsPage.h"

#include <QRadioButton>

#include "settings/StationSettings.h"
#include "shell/FormBuilder.h"

using namespace Qt::StringLiterals;

namespace tw {

ConnectionSettingsPage::ConnectionSettingsPage(StationSettings& settings, QWidget* parent)
    : QWidget(parent) {
  auto& connection = settings.Connection;
  FormBuilder form(this);
  form.Group(u"Метод проверки соединения"_s);
  form.Note(u"Проверка в beta режиме"_s);
  // The two choices without a key of their own come first, so "Не использовать" is the choice
  // shown when neither stored method is on.
  QRadioButton* none = form.Radio("RadioButtonCheckNone", u"Не использовать"_s);
  none->setChecked(true);
  form.Radio("RadioButton1", u"Обычный"_s, connection.CheckConnectionMethod1);
  form.Radio("RadioButton2", u"Загрузка страницы"_s, connection.CheckConnectionMethod2);
  form.Radio("RadioButtonCheckChanges", u"Проверка изменений"_s);
  form.IndexCombo("ComboBox2", QString(), {u"Default"_s, u"Utel"_s, u"Mail"_s, u"Ya"_s},
                  connection.CheckConnectionAdress);
  form.Finish();
}

}  // namespace tw
