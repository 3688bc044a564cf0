#include "stream/HttpHeadLines.h"

namespace tw {

QList<QByteArrayView> HttpHeadLines::Split(QByteArrayView head) {
  QList<QByteArrayView> out;
  qsizetype from = 0;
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

}  // namespace tw
