/*
 * Builds the form for the station's name, description, link and version, and for what is sent to
 * listeners about it. The fields edit values owned by several parts of the station, which is why
 * the page takes the whole Station. The update button asks the radio control to send out the data
 * on demand.
 */
#include "shell/settings/StationDataSettingsPage.h"

#include <QPushButton>

#include "broadcast/RadioControl.h"
#include "chat/OperatorActions.h"
#include "settings/StationSettings.h"
#include "shell/FormBuilder.h"
#include "shell/NowPlayingTextControls.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {

StationDataSettingsPage::StationDataSettingsPage(Station& station, QWidget* parent)
    : QWidget(parent) {
  StationSettings& settings = station.Settings();
  auto& radio = settings.Radio;
  FormBuilder form(this);
  form.Line("Edit3", u"Название:"_s, radio.RadioName);
  form.Line("Edit6", u"Описание:"_s, radio.RadioDisc);
  form.Line("Edit9", u"Ссылка:"_s, radio.RadioLink);
  form.Line("Edit7", u"Версия станции:"_s, radio.RadioVersion);
  // This switch belongs to the operator actions' options, not to the station settings.
  form.Check("CheckBox62", u"Доступно голосование"_s, station.Actions().Options.VotingAvailable);
  auto* update = new QPushButton(u"Обновить данные"_s);
  update->setObjectName(u"ButtonUpdateStationData"_s);
  form.Row(QString(), update);
  connect(update, &QPushButton::clicked, this, [&station] { station.Radio().UpdateStationData(); });
  form.Check("CheckBox13", u"Отправлять данные радиостанции слушателям"_s,
             settings.General.SendInfoRadio);
  form.Group(u"Текст в ID3 заголовках радио"_s);
  form.Check("CheckBox10", u"Отправлять ID3 информацию"_s, settings.General.UpdateID3Tags);
  // Added after the Group call above, so these controls land in the ID3 group.
  NowPlayingTextControls::Add(form, station.Announcer());
  form.Finish();
}

}  // namespace tw
