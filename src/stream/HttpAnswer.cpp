/*
 * Builds whole HTTP/1.0 answers, head and body in one byte array, with Content-Length taken from
 * the body's size in bytes. Svg goes through Fresh and so shares its headers.
 */
#include "stream/HttpAnswer.h"

#include "stream/HttpResponseHead.h"

namespace tw {

QByteArray HttpAnswer::NotFound() {
  // Built once, on the first call; later calls return the same implicitly shared bytes.
  static const QByteArray answer = []() -> QByteArray {
    const QByteArray body("Not found\n");
    HttpResponseHead head("HTTP/1.0 404 Not Found");
    head.Add("Content-Type", "text/plain; charset=utf-8")
        .Add("Content-Length", QByteArray::number(body.size()))
        .Add("X-Content-Type-Options", "nosniff")
        .Add("Connection", "close");
    return head.Bytes() + body;
  }();
  return answer;
}

QByteArray HttpAnswer::Svg(const QByteArray& body) {
  return Fresh("image/svg+xml; charset=utf-8", body);
}

QByteArray HttpAnswer::Fresh(const QByteArray& contentType, const QByteArray& body) {
  HttpResponseHead head("HTTP/1.0 200 OK");
  head.Add("Content-Type", contentType)
      .Add("Content-Length", QByteArray::number(body.size()))
      .Add("Cache-Control", "no-cache")
      .Add("X-Content-Type-Options", "nosniff")
      .Add("Access-Control-Allow-Origin", "*")
      .Add("Connection", "close");
  return head.Bytes() + body;
}

QByteArray HttpAnswer::HeadOf(const QByteArray& answer) {
  const qsizetype end = answer.indexOf("\r\n\r\n");
  // The 4 keeps the empty line in the head; an answer without one comes back whole.
  return end < 0 ? answer : answer.first(end + 4);
}

}  // namespace tw
