#pragma once

#include <QString>

#include "station/Observable.h"

namespace tw {

// The unstored switches of the chat, each in its start state. The shell binds the controls
// named beside them.
struct ChatOptions {
  Observable<bool> IncomingToStatusBar{true};                // CheckBox54
  Observable<QString> StationNick{QStringLiteral("Radio")};  // Edit21 "Ник радиостанции:"
  Observable<bool> HidePrivatePanel{true};                   // sCheckBox14
  // "Ник отправителя скрытых сообщений:": shown and kept, used by no message.
  Observable<QString> HiddenSenderNick{QStringLiteral("Radio")};
  Observable<QString> DeleteLineNumber{QStringLiteral("0")};  // beside "Удалить строку ..."
};

}  // namespace tw
