/*
 * Scans a request head line by line for one header and turns its value into text that is bounded
 * and free of control characters.
 */
#include "stream/RequestHeader.h"

#include "stream/HttpHeadLines.h"
#include "stream/Utf8.h"

namespace tw {

QString RequestHeader::Text(QByteArrayView head, QByteArrayView lowerName) {
  qsizetype start = head.indexOf('\n');  // past the request line
  while (start >= 0 && start + 1 < head.size()) {
    ++start;
    qsizetype end = head.indexOf('\n', start);
    if (end < 0) {
      end = head.size();
    }
    const QByteArrayView line = head.sliced(start, end - start).trimmed();
    if (line.isEmpty()) {
      return {};  // the end of the head
    }
    QByteArrayView name, value;
    if (HttpHeadLines::Field(line, name, value) &&
        name.compare(lowerName, Qt::CaseInsensitive) == 0) {
      // Control characters go first, so they don't use up the limit.
      QString text = Utf8::WithoutControls(QString::fromUtf8(value));
      if (text.size() > kMaxShown) {
        // If unit 255 is the first half of a surrogate pair, the cut falls at 255 instead of 256,
        // so no half character remains.
        text.truncate(text.at(kMaxShown - 1).isHighSurrogate() ? kMaxShown - 1 : kMaxShown);
      }
      return text;
    }
    start = end;
  }
  return {};
}

}  // namespace tw
