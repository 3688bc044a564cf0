#include "shell/settings/SystemSettingsPage.h"

#include "settings/StationSettings.h"
#include "shell/FormBuilder.h"

using namespace Qt::StringLiterals;

namespace tw {

// "Средний" in the priority list.
constexpr int kNormalPriority = 3;

SystemSettingsPage::SystemSettingsPage(StationSettings& settings, QWidget* parent)
    : QWidget(parent) {
  auto& general = settings.General;
  FormBuilder form(this);
  form.Group(u"Установки"_s);
  form.Check("CheckBox76", u"Запускать вместе с Windows"_s, general.ARWindows);
  form.Check("CheckBox81", u"Автовключение трансляции"_s, general.ARPlayOnStart);
  form.Check("CheckBox82", u"Сворачивать в трей"_s, general.ARHideToTray);
  form.Group(u"Приоритет"_s);
  form.Combo("sComboBox5", QString(),
             {u"Реального времени"_s, u"Высокий"_s, u"Выше среднего"_s, u"Средний"_s,
              u"Ниже среднего"_s, u"Низкий"_s},
             kNormalPriority);
  form.Finish();
}

}  // namespace tw
