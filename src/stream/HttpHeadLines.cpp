/*
 * Cuts a request head into lines and fields as views into the caller's bytes, which must outlive
 * them.
 */
#include "stream/HttpHeadLines.h"

namespace tw {

QList<QByteArrayView> HttpHeadLines::Split(QByteArrayView head) {
  QList<QByteArrayView> out;
  qsizetype from = 0;
  // With <=, a head ending in LF yields a last empty line: "a\n" gives "a" and "".
  while (from <= head.size()) {
    qsizetype end = head.indexOf('\n', from);
    if (end < 0) {
      end = head.size();
    }
    QByteArrayView line = head.sliced(from, end - from);
    if (line.endsWith('\r')) {
      line.chop(1);
    }
    out.append(line);
    from = end + 1;
  }
  return out;
}

bool HttpHeadLines::Field(QByteArrayView line, QByteArrayView& name, QByteArrayView& value) {
  const qsizetype colon = line.indexOf(':');
  if (colon <= 0) {
    return false;
  }
  name = line.first(colon).trimmed();
  value = line.sliced(colon + 1).trimmed();
  return true;
}

}  // namespace tw
