#include "stream/RadioPortRoute.h"

#include <QByteArrayView>
#include <QList>

namespace tw {

namespace {

// The request head without its ending empty line (MmshRequest has found that it is complete).
QByteArrayView Head(const QByteArray& received) {
  qsizetype end = received.indexOf("\r\n\r\n");
  const qsizetype bareEnd = received.indexOf("\n\n");
  if (end < 0 || (bareEnd >= 0 && bareEnd < end)) {
    end = bareEnd;
  }
  return QByteArrayView(received).first(end < 0 ? received.size() : end);
}

// The path of a request target: the query cut off, an absolute URL (as sent to a proxy)
// reduced to its path.
QByteArrayView PathOf(QByteArrayView target) {
  const qsizetype scheme = target.indexOf("://");
  if (scheme > 0 && !target.first(scheme).contains('/')) {
    const qsizetype slash = target.indexOf('/', scheme + 3);
    target = slash < 0 ? QByteArrayView("/") : target.sliced(slash);
  }
  const qsizetype query = target.indexOf('?');
  return query < 0 ? target : target.first(query);
}

// Whether an Accept value lists the media range text/html (names are case-insensitive; the
// parameters after ';' do not matter).
bool AcceptsHtml(QByteArrayView value) {
  for (const QByteArrayView range : QByteArray(value.toByteArray()).split(',')) {
    const qsizetype semicolon = range.indexOf(';');
    const QByteArrayView type = (semicolon < 0 ? range : range.first(semicolon)).trimmed();
    if (type.compare("text/html", Qt::CaseInsensitive) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

RadioPortRoute::Route RadioPortRoute::Classify(const QByteArray& received) {
  Route route;
  route.windows = MmshRequest::Classify(received);
  switch (route.windows) {
    case MmshRequest::Kind::Incomplete:
      route.kind = Kind::Incomplete;
      return route;
    case MmshRequest::Kind::Reject:
      route.kind = Kind::Reject;
      return route;
    case MmshRequest::Kind::Describe:
    case MmshRequest::Kind::Play:
      route.kind = Kind::Windows;
      return route;
    case MmshRequest::Kind::PlainAsf:
      break;
  }
  route.kind = Kind::Windows;

  const QList<QByteArrayView> lines = [&] {
    QList<QByteArrayView> out;
    const QByteArrayView head = Head(received);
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
  }();

  // "GET <target> HTTP/1.x": only GET has a new answer; POST and the rest stay as they were.
  const QList<QByteArray> request = lines.first().toByteArray().split(' ');
  if (request.size() < 2 || request.first() != "GET") {
    return route;
  }
  const QByteArrayView path = PathOf(request.at(1));

  bool icy = false;
  bool html = false;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArrayView line = lines.at(i);
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) {
      continue;
    }
    const QByteArrayView name = line.first(colon).trimmed();
    const QByteArrayView value = line.sliced(colon + 1).trimmed();
    if (name.compare("icy-metadata", Qt::CaseInsensitive) == 0) {
      icy = value == "1";
    } else if (name.compare("accept", Qt::CaseInsensitive) == 0) {
      html = html || AcceptsHtml(value);
    }
  }

  if (path == "/stream.mp3") {
    route.kind = Kind::Mp3Stream;
    route.icyMetadata = icy;
  } else if (path == "/status.json") {
    route.kind = Kind::Status;
  } else if (path == "/" && html) {
    route.kind = Kind::ListenPage;
  }
  return route;
}

}  // namespace tw
