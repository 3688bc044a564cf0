#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tw {

// The head of an answer on the radio port: a status line and header lines, ended by the
// empty line. Values that come from station data go through Text, which keeps a header one
// line whatever the station's texts hold.
//
// Thread contract: a value type, used by one thread at a time.
class HttpResponseHead {
 public:
  // A header value is cut at this many bytes: no client needs a longer station name, and the
  // bound keeps a pasted text from making a head that players refuse.
  static constexpr qsizetype kMaxValueBytes = 512;

  explicit HttpResponseHead(QByteArrayView statusLine);

  // A header whose value is ours (a constant or a number).
  HttpResponseHead& Add(QByteArrayView name, QByteArrayView value);
  // A header whose value is a station text: UTF-8, control characters (CR and LF among them)
  // dropped, spaces at either end trimmed, cut at kMaxValueBytes on a character boundary.
  // Left out when nothing remains.
  HttpResponseHead& Text(QByteArrayView name, const QString& value);

  // The head, ended by the empty line.
  QByteArray Bytes() const;

  // What Text keeps of a station text.
  static QByteArray HeaderSafe(const QString& value);

 private:
  QByteArray head_;
};

}  // namespace tw
