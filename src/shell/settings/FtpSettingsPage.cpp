/*
 * Gathers the publication choices from two sources: the account and the sending switches are
 * stored settings, while the record's content and texts belong to the options of the station's
 * Publication. The record group alternates radio buttons with text lines, so a notice sits
 * directly under the choice that uses it.
 */
#include "shell/settings/FtpSettingsPage.h"

#include <QLineEdit>
#include <QRadioButton>

#include "publication/Publication.h"
#include "settings/StationSettings.h"
#include "shell/Binding.h"
#include "shell/FormBuilder.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {

FtpSettingsPage::FtpSettingsPage(Station& station, QWidget* parent) : QWidget(parent) {
  StationSettings& settings = station.Settings();
  auto& connection = settings.Connection;
  // This is a reference to the publication's own options, not a copy, so the fields below are
  // bound to the values the publication holds.
  PublicationOptions& record = station.Publication().Options;
  FormBuilder form(this);
  form.Group(u"Аккаунт"_s);
  // The account buttons have a separate stored flag apiece, unlike the content buttons below,
  // which share the single value record.Content.
  form.Radio("RadioButton3", u"По умолчанию"_s, connection.FTPDefault);
  form.Radio("sRadioButton8", u"Старый сервер"_s, connection.FTPOld);
  form.Radio("RadioButton4", u"Настройки из файла \"ftp.txt\""_s, connection.FTPUser);

  form.Group(u"Содержимое отправляемого на FTP файла"_s);
  auto choice = [&](const char* name, const QString& caption, RecordContent content) {
    BindChoice(form.Radio(name, caption), record.Content, int(content));
  };
  choice("RadioButtonRecordUrl", u"URL станции"_s, RecordContent::Url);
  choice("RadioButtonRecordMessage", u"Сообщение:"_s, RecordContent::Message);
  // The notices are longer than their fields: each shows its beginning.
  form.Line("Edit20", QString(), record.MessageText)->setCursorPosition(0);
  choice("RadioButtonRecordRedirect", u"Сообщение+URL:"_s, RecordContent::Redirect);
  // Setting a text leaves QLineEdit's cursor at its end, which would scroll a long notice to its
  // last words.
  form.Line("Edit25", QString(), record.RedirectText)->setCursorPosition(0);
  choice("RadioButtonRecordFailure", u"Сбой станции:"_s, RecordContent::Failure);
  form.Line("sEdit6", QString(), record.FailureText)->setCursorPosition(0);

  // The empty title starts a new group, so the two sending switches do not appear to belong to the
  // record's content.
  form.Group(QString());
  form.Check("CheckBox2", u"Отправка данных станции на FTP-сервер после запуска радио"_s,
             settings.General.SendInfoFTP);
  form.Check("CheckBox14", u"Отправлять FTP данные по интервалу"_s,
             settings.General.SendFTPInterval);
  form.Finish();
}

}  // namespace tw
