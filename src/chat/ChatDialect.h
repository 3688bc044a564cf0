#pragma once

#include <QString>

namespace tw {

// The dialect of ARCP the station speaks; the values are the rows of "Протокол".
enum class ChatDialect { Arcp1 = 0, Arcp2 = 1 };

// The text the dialect box shows for a dialect.
inline QString ChatDialectText(ChatDialect dialect) {
  return dialect == ChatDialect::Arcp1 ? QStringLiteral("ARCP1 (версии: 0.3.3 - 0.4.2)")
                                       : QStringLiteral("ARCP2 (версии: 0.5 - 0.6.4)");
}

// The tag that opens the now-playing record in a dialect.
inline QString NowPlayingTagFor(ChatDialect dialect) {
  return dialect == ChatDialect::Arcp1 ? QStringLiteral("ID3") : QStringLiteral("#ID3");
}

}  // namespace tw
