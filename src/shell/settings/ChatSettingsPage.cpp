/*
 * Pairs five form fields with stored settings through FormBuilder; the page keeps no values of its
 * own and has no save step. The settings come from three groups, Chat, Radio and General, so a
 * field's place on this page does not tell where its value is stored.
 */
#include "shell/settings/ChatSettingsPage.h"

#include "settings/StationSettings.h"
#include "shell/FormBuilder.h"

using namespace Qt::StringLiterals;

namespace tw {

ChatSettingsPage::ChatSettingsPage(StationSettings& settings, QWidget* parent) : QWidget(parent) {
  FormBuilder form(this);
  form.Line("EditMyNick", u"Ваш ник:"_s, settings.Radio.MyNick);
  form.Check("CheckBox16", u"Разрешить использование чата"_s, settings.Chat.Enable);
  form.Check("CheckBox20", u"Разрешить HTML теги в чате"_s, settings.General.UseHTMLTags);
  form.Check("CheckBox24", u"Запретить пустые сообщения"_s, settings.Radio.NoEmptyMessages);
  form.Check("CheckBox19", u"Отсылать последнее сообщение клиентам"_s,
             settings.Chat.SendLastMessage);
  form.Finish();
}

}  // namespace tw
