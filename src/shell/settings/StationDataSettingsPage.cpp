/*
 * Lays out the station's own data as a form in the constructor: name, description, link and
 * version, then the switches for sending them and the ID3 text. FormBuilder is handed the members
 * of StationSettings themselves, so the page holds no copy and has nothing to save.
 */
#include "shell/settings/StationDataSettingsPage.h"

#include "settings/StationSettings.h"
#include "shell/FormBuilder.h"
#include "shell/NowPlayingTextControls.h"

using namespace Qt::StringLiterals;

namespace tw {

StationDataSettingsPage::StationDataSettingsPage(StationSettings& settings,
                                                 NowPlayingAnnouncer* announcer, QWidget* parent)
    : QWidget(parent) {
  auto& radio = settings.Radio;
  FormBuilder form(this);
  form.Line("Edit3", u"Название:"_s, radio.RadioName);
  form.Line("Edit6", u"Описание:"_s, radio.RadioDisc);
  form.Line("Edit9", u"Ссылка:"_s, radio.RadioLink);
  form.Line("Edit7", u"Версия станции:"_s, radio.RadioVersion);
  form.Check("CheckBox13", u"Отправлять данные радиостанции слушателям"_s,
             settings.General.SendInfoRadio);
  form.Group(u"Текст в ID3 заголовках радио"_s);
  form.Check("CheckBox10", u"Отправлять ID3 информацию"_s, settings.General.UpdateID3Tags);
  // Without an announcer the group ends at its switch.
  if (announcer != nullptr) {
    NowPlayingTextControls::Add(form, *announcer);
  }
  form.Finish();
}

}  // namespace tw
