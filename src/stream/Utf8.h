#pragma once

#include <QByteArray>
#include <QString>

namespace tw {

// The text rules the radio port's answers share.
//
// Thread contract: stateless functions, callable on any thread.
class Utf8 {
 public:
  // The text without control characters (C0, DEL, C1); a line break becomes a space, so
  // "Artist\r\nTitle" stays two words.
  static QString WithoutControls(const QString& text);
  // The first bytes of the UTF-8 text utf8, at most maxBytes, never ending inside a character.
  static QByteArray Cut(const QByteArray& utf8, qsizetype maxBytes);
};

}  // namespace tw
