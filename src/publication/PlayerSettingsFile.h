#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

#include "platform/Result.h"

namespace tw {

// sonvale.ini, the listener player's settings file: plain lines despite its name, Windows-1251,
// each ended by CR LF. Written by the station-creation dialog; the publication reads its
// second line.
class PlayerSettingsFile {
 public:
  // The station identifier as a 32-bit signed integer times factor, wrapping as 32-bit
  // arithmetic does; nullopt when the identifier is no decimal integer of that range.
  static std::optional<qint32> CheckNumber(const QString& stationId, qint32 factor);
  // "Смена IP адреса": "UserStation", the identifier, the host, the port, the check number.
  static QStringList ChangingAddress(const QString& stationId, const QString& host, int port,
                                     qint32 check);
  // "Постоянный IP": "IPStation", the address, the port, the check number.
  static QStringList FixedAddress(const QString& address, int port, qint32 check);
  // Replaces sonvale.ini in folder.
  static Result Write(const QString& folder, const QStringList& lines);
  // The conversion error shown when the identifier is no integer.
  static QString NotAnInteger(const QString& text);
};

}  // namespace tw
