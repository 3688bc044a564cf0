#include "shell/settings/FtpSettingsPage.h"

#include "settings/StationSettings.h"
#include "shell/FormBuilder.h"

using namespace Qt::StringLiterals;

namespace tw {

FtpSettingsPage::FtpSettingsPage(StationSettings& settings, QWidget* parent) : QWidget(parent) {
  auto& connection = settings.Connection;
  FormBuilder form(this);
  form.Group(u"Аккаунт"_s);
  form.Radio("RadioButton3", u"По умолчанию"_s, connection.FTPDefault);
  form.Radio("sRadioButton8", u"Старый сервер"_s, connection.FTPOld);
  form.Radio("RadioButton4", u"Настройки из файла \"ftp.txt\""_s, connection.FTPUser);
  form.Group(QString());
  form.Check("CheckBox2", u"Отправка данных станции на FTP-сервер после запуска радио"_s,
             settings.General.SendInfoFTP);
  form.Check("CheckBox14", u"Отправлять FTP данные по интервалу"_s,
             settings.General.SendFTPInterval);
  form.Finish();
}

}  // namespace tw
