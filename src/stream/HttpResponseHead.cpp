/*
 * Builds a response head by appending CRLF-ended lines to one buffer, which Bytes copies and
 * closes with the empty line.
 */
#include "stream/HttpResponseHead.h"

#include "stream/Utf8.h"

namespace tw {

HttpResponseHead::HttpResponseHead(QByteArrayView statusLine) {
  head_.append(statusLine).append("\r\n");
}

HttpResponseHead& HttpResponseHead::Add(QByteArrayView name, QByteArrayView value) {
  head_.append(name).append(": ").append(value).append("\r\n");
  return *this;
}

HttpResponseHead& HttpResponseHead::Text(QByteArrayView name, const QString& value) {
  const QByteArray safe = HeaderSafe(value);
  if (!safe.isEmpty()) {
    Add(name, safe);
  }
  return *this;
}

QByteArray HttpResponseHead::Bytes() const {
  return head_ + "\r\n";
}

QByteArray HttpResponseHead::HeaderSafe(const QString& value) {
  // Controls go before trimming, so spaces behind them are trimmed too; the cut comes last because
  // the limit counts UTF-8 bytes.
  return Utf8::Cut(Utf8::WithoutControls(value).trimmed().toUtf8(), kMaxValueBytes);
}

}  // namespace tw
