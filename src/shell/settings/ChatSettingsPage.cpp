#include "shell/settings/ChatSettingsPage.h"

#include "chat/ChatRelay.h"
#include "settings/StationSettings.h"
#include "shell/FormBuilder.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {

ChatSettingsPage::ChatSettingsPage(Station& station, QWidget* parent) : QWidget(parent) {
  StationSettings& settings = station.Settings();
  ChatOptions& chat = station.Relay().Options;
  FormBuilder form(this);
  form.Line("EditMyNick", u"Ваш ник:"_s, settings.Radio.MyNick);
  form.Line("Edit21", u"Ник радиостанции:"_s, chat.StationNick);
  form.Line("EditHiddenSender", u"Ник отправителя скрытых сообщений:"_s, chat.HiddenSenderNick);
  form.Check("CheckBox16", u"Разрешить использование чата"_s, settings.Chat.Enable);
  form.Check("CheckBox20", u"Разрешить HTML теги в чате"_s, settings.General.UseHTMLTags);
  form.Check("CheckBox24", u"Запретить пустые сообщения"_s, settings.Radio.NoEmptyMessages);
  form.Check("CheckBox19", u"Отсылать последнее сообщение клиентам"_s,
             settings.Chat.SendLastMessage);
  form.Check("CheckBox54", u"Отображение входящего сообщения в строке состояния"_s,
             chat.IncomingToStatusBar);
  form.Check("sCheckBox14", u"После отправки личного сообщения пользователю скрывать панель"_s,
             chat.HidePrivatePanel);
  form.Finish();
}

}  // namespace tw
