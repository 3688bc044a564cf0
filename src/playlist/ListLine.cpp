#include "playlist/ListLine.h"

namespace tw {

ListLine ListLine::Parse(const QString& line) {
  ListLine out;
  if (line.size() >= 2 && line.at(line.size() - 2) == u'|') {
    const qsizetype bar = line.indexOf(u'|');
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
