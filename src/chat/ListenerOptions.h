#pragma once

#include <QString>

#include "banlist/BanKind.h"
#include "chat/ChatDialect.h"
#include "chat/NoticeTexts.h"
#include "station/Observable.h"

namespace tw {

// Where the announced listener count comes from ("Рассылка кол-ва слушателей:").
enum class CountSource {
  RadioListeners = 0,  // RadioButton17 "Слушатели радио"
  ChatUsers = 1,       // RadioButton18 "Пользователи чата"
};

// The unstored settings of the listener servers, each in its start state. The shell binds
// the controls named beside them.
struct ListenerOptions {
  Observable<ChatDialect> Dialect{ChatDialect::Arcp2};  // ComboBoxPROTO
  Observable<bool> ReceiveClientInfo{true};             // CheckBox65
  Observable<bool> UniqueNicks{true};                   // CheckBox63
  Observable<bool> AlwaysSendContactList{false};        // CheckBox66
  Observable<bool> CheckUserList{false};                // CheckBox67
  Observable<bool> SendListOnError{false};              // CheckBox68
  Observable<BanKind> Ban{BanKind::Normal};             // sRadioButton5 / 7 / 6
  Observable<CountSource> CountFrom{CountSource::RadioListeners};
  Observable<QString> CountBoost{QStringLiteral("0")};  // Edit12 "Минимум:"
  Observable<bool> PingEnabled{true};                   // CheckBox73 "Использовать"
  Observable<int> PingTimeout{30};                      // SpinEdit9 "Таймаут:"
  Observable<bool> DisconnectOnTimeout{true};           // CheckBox80
  Observable<bool> NotifyServiceOnTimeout{true};        // CheckBox79
  Observable<bool> RemoveOnTimeout{false};              // CheckBox75
  Observable<QString> ChatServiceName;                  // a service name instead of ChatPort
  Observable<QString> ServiceServiceName;               // sEdit5 "Сервис:"
  Observable<bool> ChatMenu{true};                      // main menu check item "Чат"
  Observable<bool> ServiceMenu{true};                   // "Служебные команды"
  NoticeTexts Notices;
};

}  // namespace tw
