/*
 * Lays out one group with a switch and a bitrate box for each of the Opus, AAC and low MP3
 * streams. Each setting goes to FormBuilder with an object name and a caption, and a closing note
 * tells the operator when encoders run and changes apply.
 */
#include "shell/settings/FormatsSettingsPage.h"

#include <QLabel>

#include "settings/StationSettings.h"
#include "shell/FormBuilder.h"

using namespace Qt::StringLiterals;

namespace tw {

FormatsSettingsPage::FormatsSettingsPage(StationSettings& settings, QWidget* parent)
    : QWidget(parent) {
  auto& formats = settings.Formats;
  FormBuilder form(this);
  form.Group(u"Потоки на порту радио"_s);
  // The ranges are the keys' own (StationSettings), so what is shown is what is saved.
  form.Check("FormatsOpus", u"Opus (/stream.opus)"_s, formats.Opus);
  // The last two arguments are the limits, here 16 to 256 kbit/s. They differ by format and must
  // change together with those in StationSettings.
  form.Spin("FormatsOpusBitrate", u"Битрейт Opus, кбит/с:"_s, formats.OpusBitrate, 16, 256);
  form.Check("FormatsAac", u"AAC (/stream.aac)"_s, formats.Aac);
  form.Spin("FormatsAacBitrate", u"Битрейт AAC, кбит/с:"_s, formats.AacBitrate, 32, 256);
  form.Check("FormatsMp3Low", u"MP3 с низким битрейтом (/stream-low.mp3)"_s, formats.Mp3Low);
  form.Spin("FormatsMp3LowBitrate", u"Битрейт MP3, кбит/с:"_s, formats.Mp3LowBitrate, 32, 160);
  form.Note(
          u"Кодер каждого потока работает, только пока у потока есть слушатели или точка "
          "монтирования Icecast. Страница прослушивания выбирает лучший формат, который "
          "умеет браузер. Изменения вступают в силу сразу: при новом битрейте слушатели потока "
          "остаются подключены, выключенный поток закрывается."_s)
      ->setWordWrap(true);
  form.Finish();
}

}  // namespace tw
