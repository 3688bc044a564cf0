#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tw {

// Windows-1251, the code page of every text the station stores or sends. Text is QString
// inside the program and Windows-1251 bytes at every file and wire boundary.
// The tables are built once through iconv; both directions are then plain lookups and safe to
// call from any thread.
class Cp1251 {
 public:
  // A character that has no Windows-1251 form becomes "?", never an error.
  static QByteArray Encode(QStringView text);
  // Whether every character of text has a Windows-1251 form (Encode loses nothing).
  static bool CanEncode(QStringView text);
  // Every byte decodes; the one unassigned byte (0x98) becomes U+0098 and encodes back to
  // itself, so every byte survives a round trip.
  static QString Decode(QByteArrayView bytes);
};

}  // namespace tw
