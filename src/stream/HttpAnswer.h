#pragma once

#include <QByteArray>

namespace tw {

// Small whole answers of the radio port, and the head of any answer for a HEAD request.
//
// Thread contract: stateless, called on the stream thread per request.
class HttpAnswer {
 public:
  // 404 with a short text body: a web file the port does not have.
  static QByteArray NotFound();
  // 200 with an SVG picture the station drew, never cached (it changes every minute).
  static QByteArray Svg(const QByteArray& body);
  // 200 with a body that changes from moment to moment (status, history, pictures): never
  // cached, never sniffed, readable from a page of any origin.
  static QByteArray Fresh(const QByteArray& contentType, const QByteArray& body);
  // The head of a whole answer, up to and with its empty line: what HEAD gets of it.
  static QByteArray HeadOf(const QByteArray& answer);
};

}  // namespace tw
