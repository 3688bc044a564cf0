/*
 * Builds the form for the ICQ account and the words that command the station by message. The
 * fields edit the station's settings directly, while the account has a further step: the button
 * calls the remote control's Apply. Nothing is written to disk here.
 */
#include "shell/settings/RemoteSettingsPage.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "remote/RemoteControl.h"
#include "settings/StationSettings.h"
#include "shell/FormBuilder.h"

using namespace Qt::StringLiterals;

namespace tw {

// The click handler keeps a reference to remote, so the remote control must outlive the page.
RemoteSettingsPage::RemoteSettingsPage(StationSettings& settings, RemoteControl& remote,
                                       QWidget* parent)
    : QWidget(parent) {
  auto& icq = settings.ICQ;
  FormBuilder form(this);
  form.Group(u"Настройки ICQ"_s);
  form.Line("sEdit11", u"UIN:"_s, icq.UIN);
  QLineEdit* password = form.Line("sEdit13", u"Пароль:"_s, icq.Password);
  // Masking changes just what is drawn; the field's text remains the real password.
  password->setEchoMode(QLineEdit::Password);
  password->setStyleSheet(u"QLineEdit { lineedit-password-character: 42; }"_s);  // "*"
  form.Line("AdmUINEdit", u"Admin ICQ:"_s, icq.AdminUIN);
  // The account edited above reaches the client only through this button (or a restart).
  auto* apply = new QPushButton(u"Применить"_s);
  apply->setObjectName(u"sBitBtn21"_s);
  connect(apply, &QPushButton::clicked, this, [&remote] { remote.Apply(); });
  form.Row(QString(), apply);
  form.Group(u"Команды"_s);
  // Caption and setting are paired by hand in these calls; a crossed pair would store one
  // command's word as another's.
  form.Line("sEdit21", u"Вызов справки:"_s, icq.Chelp);
  form.Line("sEdit15", u"Старт радио:"_s, icq.Cstart);
  form.Line("sEdit16", u"Остановить радио:"_s, icq.Cstop);
  form.Line("sEdit17", u"Следующий трек:"_s, icq.Cnext);
  form.Line("sEdit18", u"Предыдущий трек:"_s, icq.Cprev);
  form.Line("sEdit19", u"Отправить на FTP:"_s, icq.Cftp);
  form.Line("sEdit14", u"Загрузить Playlist:"_s, icq.Cplaylist);
  form.Line("sEdit20", u"Добавить файл:"_s, icq.CAdd);
  form.Finish();
}

}  // namespace tw
