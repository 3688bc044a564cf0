/*
 * Builds the form for start-up behaviour, playlist loading and process priority. Its switches edit
 * values held by three owners: the general settings, the playlist with its tag panel, and the
 * system integration. The page itself acts on none of them.
 */
#include "shell/settings/SystemSettingsPage.h"

#include "playlist/Playlist.h"
#include "playlist/TagPanel.h"
#include "settings/StationSettings.h"
#include "shell/FormBuilder.h"
#include "station/SystemIntegration.h"

using namespace Qt::StringLiterals;

namespace tw {

SystemSettingsPage::SystemSettingsPage(StationSettings& settings, Playlist& playlist,
                                       SystemIntegration& system, QWidget* parent)
    : QWidget(parent) {
  auto& general = settings.General;
  FormBuilder form(this);
  form.Group(u"Установки"_s);
  form.Check("CheckBox76", u"Запускать вместе с Windows"_s, general.ARWindows);
  // Station::Start reads this near its end, so ticking it takes effect from the next start; the
  // demo mode starts the broadcast regardless.
  form.Check("CheckBox81", u"Автовключение трансляции"_s, general.ARPlayOnStart);
  form.Check("CheckBox82", u"Сворачивать в трей"_s, general.ARHideToTray);
  // Kept by the playlist's tag panel, although it is shown among the general switches.
  form.Check("CheckBoxImprovedID3", u"Улучшенное извлечение ID3"_s, playlist.Tags().ImprovedID3);
  form.Group(u"Плейлист"_s);
  form.Check("CheckBoxLoadRatings", u"Загружать рейтинг песен"_s, playlist.Options.LoadRatings);
  form.Check("CheckBoxFileNameTags", u"Заменять именем файла отсутсвующие теги Artist и Title"_s,
             playlist.Options.FileNameForMissingTags);
  // Kept as the operator knows it; nothing reads it.
  form.Check("CheckBoxStopAfterDelete",
             u"После удаления файла из плейлиста останавливать прослушивание"_s,
             playlist.Options.StopListeningAfterDelete);
  form.Group(u"Приоритет"_s);
  // No caption is given because the group's title already names the choice.
  form.IndexCombo("sComboBox5", QString(), SystemIntegration::PriorityItems(), system.Priority);
  form.Finish();
}

}  // namespace tw
