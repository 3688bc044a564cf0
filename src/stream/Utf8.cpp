#include "stream/Utf8.h"

namespace tw {

QString Utf8::WithoutControls(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'\r' || u == u'\n' || u == u'\t') {
      if (!out.endsWith(u' ')) {
        out.append(u' ');
      }
    } else if (u >= 0x20 && (u < 0x7f || u > 0x9f)) {
      out.append(c);
    }
  }
  return out;
}

QByteArray Utf8::Cut(const QByteArray& utf8, qsizetype maxBytes) {
  if (utf8.size() <= maxBytes) {
    return utf8;
  }
  qsizetype end = maxBytes;
  // Step back over continuation bytes (10xxxxxx) to the start of the character that would be
  // cut, and end before it.
  while (end > 0 && (uchar(utf8.at(end)) & 0xc0) == 0x80) {
    --end;
  }
  return utf8.first(end);
}

}  // namespace tw
