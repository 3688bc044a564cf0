#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tw {

// One header of a request head as text to show: a player's own words, so bounded and without
// control characters.
//
// Thread contract: stateless, any thread.
class RequestHeader {
 public:
  // Longest value shown, in UTF-16 units; a longer one is cut (a player names itself in far
  // fewer).
  static constexpr qsizetype kMaxShown = 256;

  // The value of the first header called lowerName (lower case; matched in any case) in the
  // head (its request line first, lines ending in CR LF or LF, the head may hold its empty line
  // and what follows), trimmed, read as UTF-8, without control characters, at most kMaxShown
  // long; empty when there is none.
  static QString Text(QByteArrayView head, QByteArrayView lowerName);
};

}  // namespace tw
