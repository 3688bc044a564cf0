/*
 * Splits a list line into path and rating and joins them again. The rating stays text, so its
 * length has no limit.
 */
#include "playlist/ListLine.h"

#include <QStringView>
#include <algorithm>

namespace tw {

namespace {

// An optional minus and one digit or more.
bool IsRating(QStringView text) {
  const QStringView digits = text.startsWith(u'-') ? text.sliced(1) : text;
  // all_of is true for an empty range, so without the first test a lone "-" would pass as a
  // rating.
  return !digits.isEmpty() &&
         std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

ListLine ListLine::Parse(const QString& line) {
  ListLine out;
  const qsizetype bar = line.lastIndexOf(u'|');
  // "a|b.mp3|-5" gives the path "a|b.mp3" and the rating "-5"; "a|b.mp3" stays whole, since
  // "b.mp3" is not a rating.
  if (bar >= 0 && IsRating(QStringView(line).sliced(bar + 1))) {
    out.path = line.left(bar);
    out.rating = line.mid(bar + 1);
  } else {
    out.path = line;
  }
  return out;
}

QString ListLine::Format(const QString& path, const QString& rating) {
  return path + u'|' + rating;
}

}  // namespace tw
