/*
 * Frames a track's cleaned, length-limited title text as a length byte and zero-padded 16-byte
 * units.
 */
#include "stream/IcyMetadataBlock.h"

#include "stream/Utf8.h"

namespace tw {

namespace {

constexpr QByteArrayView kPrefix("StreamTitle='");
constexpr QByteArrayView kSuffix("';");

}  // namespace

QByteArray IcyMetadataBlock::StreamTitle(const QString& artist, const QString& title) {
  const QString a = Utf8::WithoutControls(artist).trimmed();
  const QString t = Utf8::WithoutControls(title).trimmed();
  QString text = a.isEmpty() || t.isEmpty() ? QString(a + t) : QString(a + u" - " + t);
  text.replace(u'\'', u'\u2019');
  return text.toUtf8();
}

QByteArray IcyMetadataBlock::ForTrack(const QString& artist, const QString& title) {
  // Only the value is cut, at 4080 - 13 - 2 = 4065 bytes, so the closing quote and semicolon
  // always remain.
  const QByteArray value =
      Utf8::Cut(StreamTitle(artist, title), kMaxTextBytes - kPrefix.size() - kSuffix.size());
  QByteArray text;
  text.append(kPrefix).append(value).append(kSuffix);
  // Rounded up: 20 bytes of text give 2 units, a 33-byte block; the cut keeps units within 255.
  const qsizetype units = (text.size() + 15) / 16;
  QByteArray block(1 + units * 16, '\0');
  block[0] = char(units);
  std::copy(text.begin(), text.end(), block.begin() + 1);
  return block;
}

QByteArray IcyMetadataBlock::Unchanged() {
  return QByteArray(1, '\0');
}

}  // namespace tw
