// The chat view's sanitizer over any listener text: whatever comes in, what the views get is
// made only of the allowed tags in their rebuilt form, and the tag-free text has no tag left.
#include <QRegularExpression>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "chat/MiniHtmlSanitizer.h"
#include "platform/text/Cp1251.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QRegularExpression allowed(
      u"^(?:</?(?:b|i|u|s|sup|sub|p|font|a)>|<(?:br|hr)>|<p align=\"(?:left|right|center|"
      u"justify)\">|<font color=\"(?:#[0-9A-F]{6}|[a-z]{1,20})\">|<a href=\"[hH][tT][tT][pP]"
      u"[sS]?://[^\"<>\\s]*\">|<img src=\"idx:[0-9]\">)$"_s);
  const QString text = tw::Cp1251::Decode(
      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

  const QString safe = tw::MiniHtmlSanitizer::Sanitize(text);
  qsizetype i = 0;
  while ((i = safe.indexOf(u'<', i)) >= 0) {
    const qsizetype close = safe.indexOf(u'>', i);
    if (close < 0 || !allowed.match(safe.mid(i, close - i + 1)).hasMatch()) {
      std::abort();
    }
    i = close + 1;
  }
  // Every ">" belongs to a tag: text never carries one.
  if (safe.count(u'>') != safe.count(u'<')) {
    std::abort();
  }

  const QString plain = tw::MiniHtmlSanitizer::PlainText(text);
  const qsizetype open = plain.indexOf(u'<');
  if (open >= 0 && plain.indexOf(u'>', open) >= 0) {
    std::abort();
  }
  return 0;
}
