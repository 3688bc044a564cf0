#pragma once

#include <QString>

#include "station/Observable.h"

namespace tw {

// The unstored fields of the operator's actions on listeners, each in its start state.
struct OperatorActionOptions {
  // Group "Качество радио пользователей": free text, sent as typed.
  Observable<QString> FramesInBuffer{QStringLiteral("44100")};  // sEdit4
  Observable<QString> PlayerLatency{QStringLiteral("170")};     // sEdit3
  Observable<QString> PollingInterval{QStringLiteral("170")};   // sEdit2
  // Group "Рестарт радио".
  Observable<int> RestartSeconds{180};                                 // SpinEdit4
  Observable<QString> RestartReason{QStringLiteral("Обновление ПО")};  // Edit22
  // Page "Данные радиостанции".
  Observable<bool> VotingAvailable{true};  // CheckBox62 "Доступно голосование"
};

}  // namespace tw
