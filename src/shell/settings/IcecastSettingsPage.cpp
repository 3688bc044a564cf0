/*
 * Builds the form for the Icecast connection in two groups, the server with its mounts and
 * account, then the MP3 bitrate. Fields are tied to the Icecast settings through FormBuilder; only
 * the password field and the bitrate list need extra work here.
 */
#include "shell/settings/IcecastSettingsPage.h"

#include <QLabel>
#include <QLineEdit>

#include "broadcast/IcecastRelay.h"
#include "settings/StationSettings.h"
#include "shell/FormBuilder.h"

using namespace Qt::StringLiterals;

namespace tw {

IcecastSettingsPage::IcecastSettingsPage(StationSettings& settings, QWidget* parent)
    : QWidget(parent) {
  auto& icecast = settings.Icecast;
  FormBuilder form(this);
  form.Group(u"Сервер Icecast"_s);
  form.Check("IcecastEnabled", u"Передавать поток MP3 на сервер Icecast"_s, icecast.Enabled);
  form.Line("IcecastHost", u"Сервер:"_s, icecast.Host);
  // Port 0 is left out, as it cannot be connected to.
  form.Spin("IcecastPort", u"Порт:"_s, icecast.Port, 1, 65535);
  form.Line("IcecastMount", u"Точка монтирования:"_s, icecast.Mount);
  form.Line("IcecastMountOpus", u"Точка монтирования Opus:"_s, icecast.MountOpus);
  form.Line("IcecastMountLow", u"Точка монтирования MP3 (низкий битрейт):"_s, icecast.MountLow);
  form.Line("IcecastUser", u"Пользователь:"_s, icecast.User);
  QLineEdit* password = form.Line("IcecastPassword", u"Пароль:"_s, icecast.Password);
  // The echo mode changes only what is drawn; the field's text is still the real password.
  password->setEchoMode(QLineEdit::Password);
  password->setStyleSheet(u"QLineEdit { lineedit-password-character: 42; }"_s);  // "*"
  form.Check("IcecastPublic", u"Публичный поток (в каталогах станций)"_s, icecast.Public);

  form.Group(u"Поток MP3"_s);
  QStringList bitrates;
  // The choices come from the relay's own list, so a bitrate added there appears here without a
  // change to this page.
  for (const int kbps : IcecastRelay::kBitrates) {
    bitrates << QString::number(kbps);
  }
  form.EditCombo("IcecastBitrate", u"Битрейт, кбит/с:"_s, bitrates, icecast.Bitrate);
  form.Note(
          u"Название, описание, жанр и ссылка потока берутся из данных радиостанции. "
          "Пустая точка монтирования: этот формат не передаётся. "
          "Изменения вступают в силу при следующем запуске радио."_s)
      ->setWordWrap(true);
  form.Finish();
}

}  // namespace tw
