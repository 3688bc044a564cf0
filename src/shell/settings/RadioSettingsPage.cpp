/*
 * Builds the page from three sources: stored settings for most fields, RadioOptions for the play
 * order and the failure notice, and the playlist for applying the genre. FormBuilder makes the
 * plain rows. The play order, the failure notice and the genre row need extra wiring, because they
 * depend on another value or hold more than one widget.
 */
#include "shell/settings/RadioSettingsPage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "broadcast/NowPlaying.h"
#include "playlist/Playlist.h"
#include "settings/StationSettings.h"
#include "shell/Binding.h"
#include "shell/FormBuilder.h"

using namespace Qt::StringLiterals;

namespace tw {

// Upper bound of the request thresholds: far above any audience, so no count is cut.
constexpr int kMaxThreshold = 1000000;

RadioSettingsPage::RadioSettingsPage(StationSettings& settings, RadioOptions& options,
                                     Playlist& playlist, QWidget* parent)
    : QWidget(parent) {
  auto& radio = settings.Radio;
  auto& general = settings.General;
  FormBuilder form(this);
  form.Group(u"Радио"_s);
  form.Line("Edit1", u"Порт:"_s, radio.Port);
  form.Check("CheckBox11", u"Повтор трансляции"_s, general.RepeateRadio);
  // The two order buttons are created without a setting because they share one boolean, which is
  // attached to them just below.
  QRadioButton* normal = form.Radio("RadioButton9", u"Обычный порядок"_s);
  QRadioButton* random = form.Radio("RadioButton10", u"Случайный порядок (beta)"_s);
  Bind(random, options.RandomOrder);
  // The normal button mirrors the inverse of the option: true unchecks it and false checks it.
  // This lambda only sets the mark and never writes the option, so the stored choice is the one
  // bound to the random button.
  Follow<bool>(normal, options.RandomOrder, [normal](bool on) { normal->setChecked(!on); });
  form.Check("CheckBox25", u"Начинать прослушивание при запуске радио"_s, radio.PlayOnStart);
  form.Check("CheckBox26", u"Отключать пользователей после остановки радио"_s,
             radio.DisconnectUser);
  form.Check("CheckBox4", u"Сохранять содержимое трансляции в файл \"playlist.txt\" при выходе"_s,
             general.SavePLonExit);
  form.Check("CheckBox6", u"Загружать таблицу при загрузке программы"_s, general.LoadPLOnStart);
  form.Group(u"Пользователи"_s);
  form.Line("Edit5", u"Максимум:"_s, settings.Users.MaxUsers);
  form.Note(u"Лимит радиослушателей"_s);
  form.Check("CheckBox12", u"Отсылать количество радиослушателей"_s, general.SendCountUsers);
  form.Group(u"Запросы"_s);
  form.Spin("SpinEdit1", u"Смена трека:"_s, settings.Users.QueryChangeTrack, 0, kMaxThreshold);
  form.Spin("SpinEdit3", u"Смена качества:"_s, settings.Users.QueryQuality, 0, kMaxThreshold);
  form.Group(u"Работа при сбое"_s);
  form.Check("sCheckBox10", u"Принудительное включение радио при сбое"_s, radio.RunOnCrash);
  QCheckBox* notice = form.Check("sCheckBox11", u"Отправлять на FTP уведомление при сбое станции"_s,
                                 options.FailureNotice);
  // Only the enabled state follows the restart switch. Turning the switch off greys the box out
  // but does not clear its mark, so the choice is still there when the switch is turned on again.
  Follow<bool>(notice, radio.RunOnCrash, [notice](bool on) { notice->setEnabled(on); });

  // The field is the stored Genre; "OK" makes it the station's genre and writes genre.txt.
  form.Group(u"Тип радио"_s);
  // The row is put together by hand because it holds a field and a button side by side, so the
  // object names and the binding are set here as well.
  auto* genreRow = new QWidget(this);
  auto* row = new QHBoxLayout(genreRow);
  // Without this the nested layout would add its own margins and the field would sit out of line
  // with the rows above.
  row->setContentsMargins(0, 0, 0, 0);
  auto* genre = new QLineEdit(genreRow);
  genre->setObjectName(u"Edit10"_s);
  Bind(genre, radio.Genre);
  auto* apply = new QPushButton(u"OK"_s, genreRow);
  apply->setObjectName(u"Button24"_s);
  // The click passes no text, so the field's content has to get there through the stored genre.
  // The playlist is captured by reference and must outlive this page; the connection itself ends
  // with the page.
  connect(apply, &QPushButton::clicked, this, [&playlist] { playlist.SetStationGenre(); });
  row->addWidget(genre, 1);
  row->addWidget(apply);
  form.Row(u"Для разработчика"_s, genreRow);
  form.Finish();
}

}  // namespace tw
